#include "platform/db/jet_translator.h"

#include "platform/db/jet_parser.h"
#include "platform/db/jet_statement_cache.h"

namespace db {

namespace {

JetStatementCache& cache() {
    static JetStatementCache instance(4096);
    return instance;
}

}  // namespace

TranslatedSql translateJetSql(const QString& jetSql) {
    if (std::optional<TranslatedSql> cached = cache().find(jetSql))
        return *cached;
    JetParseResult result = parseJetStatement(jetSql);
    if (!result.dependsOnToday)
        cache().insert(jetSql, result.translated);
    return result.translated;
}

}  // namespace db
