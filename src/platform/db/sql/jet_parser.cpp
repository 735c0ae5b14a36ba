/*
 * Translates one Jet SQL statement into SQLite SQL text, along with facts the caller needs to run
 * it, such as the statement kind, the table, parameter counts and result column types. Parser is a
 * recursive-descent parser over the tokens from the tokenizer. run() picks a statement parser by
 * the first word. Expressions are first built into a tree of Node values that carry a guessed
 * value type, then written out as SQLite text through value(), condition() and raw(), which call
 * jet_* SQL functions where SQLite's own operators differ from Jet's. Across one run the parser
 * shares a token cursor, the count of "?" parameters, the nesting depth and the list of literals
 * turned into parameters. parseJetStatementBindingLiterals parses once with literal binding and
 * parses again without it when the statement kind may not take bound literals.
 */
#include "platform/db/sql/jet_parser.h"

#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/sql/jet_column_types.h"
#include "platform/db/sql/jet_date_literal.h"
#include "platform/db/sql/jet_functions.h"
#include "platform/db/sql/jet_tokenizer.h"
#include "platform/db/sql/quoted_names.h"

namespace db {

namespace {

// Error code thrown by parseFunctionCall when a word followed by "(" is not in the function table;
// every other parse failure uses kErrSyntax or kErrQueryTooComplex.
constexpr int kErrUndefinedFunction = 3085;

// Words that never stand for a name without brackets.
const QSet<QString>& reservedWords() {
    // Built once, on the first call, as a function-local static. Lookups go through isReserved
    // with the word upper-cased, so "select" and "Select" both match. LEFT and RIGHT are in the
    // set, so a bare Left or Right is never read as a name; parsePrimary still lets Left( and
    // Right( through as function calls.
    static const QSet<QString> kWords = {
        QStringLiteral("ALL"),         QStringLiteral("ALTER"),      QStringLiteral("AND"),
        QStringLiteral("AS"),          QStringLiteral("ASC"),        QStringLiteral("BETWEEN"),
        QStringLiteral("BY"),          QStringLiteral("CONSTRAINT"), QStringLiteral("CREATE"),
        QStringLiteral("DELETE"),      QStringLiteral("DESC"),       QStringLiteral("DISTINCT"),
        QStringLiteral("DISTINCTROW"), QStringLiteral("DROP"),       QStringLiteral("EQV"),
        QStringLiteral("EXISTS"),      QStringLiteral("FALSE"),      QStringLiteral("FROM"),
        QStringLiteral("GROUP"),       QStringLiteral("HAVING"),     QStringLiteral("IMP"),
        QStringLiteral("IN"),          QStringLiteral("INDEX"),      QStringLiteral("INNER"),
        QStringLiteral("INSERT"),      QStringLiteral("INTO"),       QStringLiteral("IS"),
        QStringLiteral("JOIN"),        QStringLiteral("LEFT"),       QStringLiteral("LIKE"),
        QStringLiteral("MOD"),         QStringLiteral("NOT"),        QStringLiteral("NULL"),
        QStringLiteral("ON"),          QStringLiteral("OR"),         QStringLiteral("ORDER"),
        QStringLiteral("OUTER"),       QStringLiteral("PRIMARY"),    QStringLiteral("RIGHT"),
        QStringLiteral("SELECT"),      QStringLiteral("SET"),        QStringLiteral("TABLE"),
        QStringLiteral("TOP"),         QStringLiteral("TRUE"),       QStringLiteral("UNION"),
        QStringLiteral("UNIQUE"),      QStringLiteral("UPDATE"),     QStringLiteral("VALUES"),
        QStringLiteral("WHERE"),       QStringLiteral("WITH"),       QStringLiteral("XOR"),
    };
    return kWords;
}

// Only bare Word tokens can be reserved: a bracketed Name token such as [Order] passes isNameToken
// whatever its text is.
bool isReserved(const JetToken& token) {
    return token.kind == JetTokenKind::Word && reservedWords().contains(token.text.toUpper());
}

// Example: [Order] (a Name token) and Customer (an unreserved Word) are names, but a bare Order is
// not, so "FROM Orders WHERE" never takes WHERE as an alias.
bool isNameToken(const JetToken& token) {
    return token.kind == JetTokenKind::Name ||
           (token.kind == JetTokenKind::Word && !isReserved(token));
}

// Doubles each single quote inside the value and wraps it in quotes: O'Brien becomes 'O''Brien',
// and an empty value becomes ''.
QString sqlString(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// A value written to a column passes through jet_store, which gives it the column's type
// (sql_functions.h).
QString storedValue(const QString& valueSql, const QString& table, const QString& columnSql) {
    // columnSql is already SQL text, either a quoted column name or a bare position number.
    // Example: storedValue("?1", "T", "'Price'") gives jet_store(?1, 'T', 'Price').
    return QLatin1String("jet_store(") + valueSql + QLatin1String(", ") + sqlString(table) +
           QLatin1String(", ") + columnSql + QLatin1Char(')');
}

// The same for the index-th value of an INSERT: its column is named, or counted in the
// table's order.
QString storedValue(const QString& valueSql, const QString& table, const QStringList& columns,
                    int index) {
    // When the INSERT names no columns, or fewer columns than values, the position is written as a
    // bare number. Example: the third value with no column list gives jet_store(v, 'T', 2).
    return storedValue(
        valueSql, table,
        index < columns.size() ? sqlString(columns.at(index)) : QString::number(index));
}

// A number as an SQLite REAL literal, negative numbers in parentheses.
QString sqlReal(double value) {
    // Seventeen significant digits in 'g' form keep every double exact, so the text reads back as
    // the same value.
    QString text = QString::number(value, 'g', 17);
    // Without a point or exponent SQLite would read the text as an INTEGER, so 3 becomes "3.0" and
    // stays REAL; "2.5" and "1e+20" are left as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QLatin1String(".0");
    }
    // Example: -0.5 becomes "(-0.5)", so the sign stays with the number wherever the text is
    // spliced into an expression.
    if (value < 0)
        text = QLatin1Char('(') + text + QLatin1Char(')');
    return text;
}

// Every kind is written out by raw(). For leaves and subqueries, text already holds finished
// SQLite text, so writing a tree only joins strings.
enum class NodeKind {
    Literal,     // text: the SQLite literal
    Column,      // text: the quoted SQLite name
    Star,        // text: * or "t".*
    Parameter,   // ?
    Negate,      // - child
    Arithmetic,  // text: + - * / \ MOD ^
    Concat,      // & over all children
    Compare,     // text: = <> < > <= >=
    Like,        // children: value, pattern
    IsNull,      // children: value
    InList,      // children: value, items...
    InSelect,    // children: value; text: the SELECT
    Between,     // children: value, low, high
    Not,         // children: operand
    Logical,     // text: AND OR XOR EQV IMP
    Function,    // function, children: arguments
    Subquery,    // text: the SELECT
    Exists,      // text: the SELECT
};

// A parsed expression. type decides how the node is written (a Boolean used as a value is negated
// into Jet's -1), numericLiteral and token let comparedOperand swap a literal for a parameter, and
// depth is kept up to date by addChild so deep trees are refused while they are built.
struct Node {
    NodeKind kind = NodeKind::Literal;
    QString text;
    JetValueType type = JetValueType::Unknown;
    bool negated = false;
    bool numericLiteral = false;  // a number or date literal
    int token = -1;               // of a number or date literal: the index of its token
    const JetFunction* function = nullptr;
    bool distinctArgument = false;
    bool starArgument = false;
    std::vector<std::unique_ptr<Node>> children;
    QStringList names;  // of a column: the qualifier, if any, and the column's name
    int depth = 1;      // of the tree below and with this node
};
using NodePtr = std::unique_ptr<Node>;

// Hostile or runaway statements (thousands of nested parentheses, signs or IIf calls, or a
// chain of thousands of operators) are refused before they exhaust the stack of the parser,
// of the translation or of SQLite: expressions nest at most kMaxNesting levels deep in the
// text and kMaxTreeDepth levels deep as a tree (SQLite's own limit).
constexpr int kMaxNesting = 200;
// Both limits are checked as nodes are built: kMaxNesting through the Nested guard around each
// recursive descent, and kMaxTreeDepth in addChild.
constexpr int kMaxTreeDepth = 1000;

// The literals bound in one statement at most: long lists of values (IN lists of many keys)
// keep the rest in the text, within SQLite's limit of parameters.
constexpr size_t kMaxBoundLiterals = 100;

// Thrown by the Nested guard and by addChild. It uses a separate error code from kErrSyntax, so
// the caller can tell a statement that is too large from a malformed one.
[[noreturn]] void tooComplex() {
    throw DbError(kErrQueryTooComplex);
}

// A child's depth is final by the time it is attached, because trees are built bottom-up, so the
// parent's depth is the longest path below it. A left-deep chain such as a+b+c+... raises the
// depth by one per operator without any parentheses, which is why depth is checked here as well as
// nesting in the text.
void addChild(Node& parent, std::unique_ptr<Node> child) {
    // The child is checked before it is stored. On overflow the unique_ptr argument destroys the
    // child, so nothing leaks.
    parent.depth = std::max(parent.depth, child->depth + 1);
    if (parent.depth > kMaxTreeDepth)
        tooComplex();
    parent.children.push_back(std::move(child));
}

// Node text, flags and children start empty. Each parse method fills in what its kind needs.
NodePtr makeNode(NodeKind kind, JetValueType type = JetValueType::Unknown) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->type = type;
    return node;
}

// Booleans and dates count as numbers because they are written as numbers: TRUE as (-1), and date
// literals as REAL day values from sqlReal.
bool isNumeric(const Node& node) {
    return node.type == JetValueType::Number || node.type == JetValueType::Boolean ||
           node.type == JetValueType::Date;
}

bool containsAggregate(const Node& node) {
    if (node.kind == NodeKind::Function &&
        (node.function->form == JetFunctionForm::Aggregate ||
         node.function->form == JetFunctionForm::BuiltinAggregate)) {
        return true;
    }
    for (const NodePtr& child : node.children) {
        if (containsAggregate(*child))
            return true;
    }
    return false;
}

// A base table named in a FROM clause.
struct TableRef {
    QString name;
    QString alias;
    QString sql;  // "name" AS "alias"
    // Columns of an aliased table must be written with the alias: for "Orders AS o" the qualifier
    // is o, and find() matches against it.
    QString qualifier() const { return alias.isEmpty() ? name : alias; }
};

// What a JOIN adds to the rows: its type, the table it joins (-1 for a parenthesized join
// or a subquery) and, where its ON condition requires that a column of that table equals a
// column of another table, that column's name.
struct JoinStep {
    // One of "INNER", "LEFT" or "RIGHT", as written by parseJoinChain.
    QString type;
    int table = -1;  // index in FromClause::tables
    QString matchedColumn;
};

// Built by parseFromList, parseJoinChain and parseTableReference. tables lists every base table in
// the order of the text, including those inside parenthesized joins. joins, joinTypes and
// onConditions hold one entry per JOIN keyword, in the same order; comma joins add no entry and
// only raise commaJoins.
struct FromClause {
    QString sql;
    std::vector<TableRef> tables;
    QStringList joinTypes;     // INNER, LEFT or RIGHT for each JOIN
    QStringList onConditions;  // the ON condition of each JOIN
    std::vector<JoinStep> joins;
    int commaJoins = 0;
    bool hasSubquery = false;
    // A FROM clause with one table and no join, comma or subquery is the only case treated as a
    // plain single-table read (for DISTINCTROW, rowidSql and DELETE).
    bool joined() const { return !joinTypes.isEmpty() || commaJoins > 0 || hasSubquery; }
    // Returns the first table whose alias, or name when it has no alias, matches without regard to
    // case. Returns null when none does, which UPDATE and DELETE report as errors.
    const TableRef* find(const QString& qualifier) const {
        for (const TableRef& t : tables) {
            if (t.qualifier().compare(qualifier, Qt::CaseInsensitive) == 0)
                return &t;
        }
        return nullptr;
    }
};

// What parseSelect hands back. sql is the full SQLite SELECT. columnCount lets INSERT ... SELECT
// wrap each column in jet_store. rowidSql and singleTable are set only for simple single-table
// reads.
struct SelectResult {
    QString sql;
    std::optional<TopWithoutTies> topWithoutTies;
    QString intoTable;
    QString singleTable;  // the one base table of the FROM clause, when it reads only that
    QString rowidSql;
    int columnCount = -1;  // the result columns; -1 when a "*" stands among them
    std::vector<ResultColumnType> resultTypes;
};

// A column of CREATE TABLE or ALTER TABLE ADD COLUMN. constraints holds finished SQLite text,
// while primaryKey, unique and constraintName are written by parseCreateTable, which may change
// PRIMARY KEY to UNIQUE.
struct ColumnDef {
    QString name;
    JetColumnType type;
    QStringList constraints;  // NOT NULL, DEFAULT ..., REFERENCES ...
    bool primaryKey = false;
    bool unique = false;
    QString constraintName;  // of the PRIMARY KEY or UNIQUE constraint
};

// Parses one statement. The token cursor, parameter counts, nesting depth and bound literals are
// members that are never reset, so each Parser instance serves a single run() call.
class Parser {
  public:
    // bindLiterals turns on parameter binding for the number and date literals compared with
    // columns in WHERE, ON and HAVING clauses.
    Parser(const QString& statement, std::vector<JetToken> tokens, bool bindLiterals)
        : statement_(statement), tokens_(std::move(tokens)), bindLiterals_(bindLiterals) {
        // Bound literals are numbered after the statement's own "?" marks: with two "?" in the Jet
        // text, the first bound literal becomes ?3.
        for (const JetToken& token : tokens_)
            if (token.kind == JetTokenKind::Parameter)
                ++givenParameters_;
    }

    // Dispatches on the first word, then requires an optional ";" followed by the End token, so
    // trailing text is an error. Only SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER and DROP are
    // accepted.
    JetParseResult run() {
        JetParseResult result;
        const JetToken& first = peek();
        TranslatedSql& out = result.translated;
        if (first.isWord("SELECT")) {
            SelectResult select = parseSelect(true, true);
            // SELECT ... INTO becomes CREATE TABLE ... AS. Example: SELECT * INTO Copy FROM T
            // gives CREATE TABLE "Copy" AS SELECT * FROM "T". intoSelect keeps the bare SELECT for
            // the caller.
            if (!select.intoTable.isEmpty()) {
                out.kind = StatementKind::SelectInto;
                out.table = select.intoTable;
                out.sql = QLatin1String("CREATE TABLE ") + quoteSqlName(select.intoTable) +
                          QLatin1String(" AS ") + select.sql;
                out.intoSelect = select.sql;
                out.resultTypes = select.resultTypes;
            } else {
                out.kind = StatementKind::Select;
                out.sql = select.sql;
                out.resultTypes = select.resultTypes;
                out.table = select.singleTable;
                out.rowidSql = select.rowidSql;
                out.topWithoutTies = std::move(select.topWithoutTies);
            }
        } else if (first.isWord("INSERT")) {
            parseInsert(out);
        } else if (first.isWord("UPDATE")) {
            parseUpdate(out);
        } else if (first.isWord("DELETE")) {
            parseDelete(out);
        } else if (first.isWord("CREATE")) {
            parseCreate(out);
        } else if (first.isWord("ALTER")) {
            parseAlter(out);
        } else if (first.isWord("DROP")) {
            parseDrop(out);
        } else {
            fail(
                QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', "
                               "'PROCEDURE', 'SELECT', or 'UPDATE'."));
        }
        // A single trailing semicolon is allowed and dropped.
        acceptSymbol(";");
        if (peek().kind != JetTokenKind::End) {
            fail(QStringLiteral("Characters found after end of SQL statement."));
        }
        // parameterCount_ counts the "?" marks that parsePrimary numbered. Literals bound later
        // are reported separately through boundLiterals.
        out.parameterCount = parameterCount_;
        // Checked on the finished SQL. For INSERT ... SELECT * the SQL is still empty, because the
        // caller builds it later.
        out.nonAsciiNames = hasNonAsciiName(out.sql);
        result.dependsOnToday = dependsOnToday_;
        result.boundLiterals = boundLiterals_;
        return result;
    }

  private:
    // ---- tokens ----

    const JetToken& peek(int ahead = 0) const {
        // Lookahead past the end returns the last token again, so no index runs out of range.
        // run() expects that last token to be End.
        const size_t index = std::min(pos_ + static_cast<size_t>(ahead), tokens_.size() - 1);
        return tokens_[index];
    }
    // The cursor stops on the last token, so repeated calls at the end keep returning it. Loops
    // end there because End matches no word or symbol.
    const JetToken& next() {
        const JetToken& token = tokens_[pos_];
        if (pos_ + 1 < tokens_.size())
            ++pos_;
        return token;
    }
    bool acceptWord(const char* word) {
        if (!peek().isWord(word))
            return false;
        next();
        return true;
    }
    bool acceptSymbol(const char* symbol) {
        if (!peek().isSymbol(symbol))
            return false;
        next();
        return true;
    }
    void expectWord(const char* word, const QString& message) {
        if (!acceptWord(word))
            fail(message);
    }
    void expectSymbol(const char* symbol, const QString& message) {
        if (!acceptSymbol(symbol))
            fail(message);
    }

    // Marked [[noreturn]], so callers can use it as the last step of a branch or switch case
    // without a return.
    [[noreturn]] void fail(const QString& message) const { throw DbError(kErrSyntax, message); }

    // The statement from the start of the current expression to the current token.
    [[noreturn]] void failExpression() const {
        // Quotes the statement from the start of the current clause through the end of the current
        // token. Example: in "WHERE a b" the text runs from a to the end of b, giving 'a b'.
        // expressionStart_ changes only in parseExpressionClause, so an error inside parentheses
        // or function arguments quotes from the start of the whole clause.
        const int from = expressionStart_;
        int to = peek().position;
        if (peek().kind != JetTokenKind::End)
            to += std::max(1, int(peek().text.size()));
        QString text = statement_.mid(from, std::max(0, to - from)).trimmed();
        // When the current token stands before the clause start, the slice is empty, and the rest
        // of the statement is quoted instead.
        if (text.isEmpty())
            text = statement_.mid(from).trimmed();
        throw DbError(
            kErrSyntax,
            QStringLiteral("Syntax error (missing operator) in query expression '%1'.").arg(text));
    }

    // A table, column or index name: a bare word that is no keyword, or a name in brackets.
    QString parseName(const QString& message) {
        // The message becomes the DbError text, so each statement parser passes its own Jet-style
        // wording.
        if (!isNameToken(peek()))
            fail(message);
        return next().text;
    }

    // A column name that may carry its table in front ("t.c"); the column's own name.
    QString parseColumnName(const QString& message) {
        // Each "." or "!" replaces the name with the next part, so only the last part is kept:
        // "t.c" and "a.b.c" give c. INSERT uses this for its column list and drops any qualifier.
        QString name = parseName(message);
        while (peek().isSymbol(".") || peek().isSymbol("!")) {
            next();
            name = parseName(message);
        }
        return name;
    }

    // ---- expressions ----

    NodePtr parseExpressionClause() {
        // Records where the clause starts, for the error text of failExpression.
        expressionStart_ = peek().position;
        return parseExpression();
    }

    // Counts a level of nesting in the text for as long as it is parsed.
    class Nested {
      public:
        // The counter is a reference to the parser's nesting_, so guards in nested calls add up.
        // The guard lives for the whole recursive call.
        explicit Nested(int& nesting) : nesting_(nesting) {
            // On overflow the increment is undone before throwing, because a constructor that
            // throws never runs its destructor.
            if (++nesting_ > kMaxNesting) {
                --nesting_;
                tooComplex();
            }
        }
        // Runs during unwinding as well, so an error thrown deep inside still leaves nesting_
        // balanced.
        ~Nested() { --nesting_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

      private:
        int& nesting_;
    };

    // Each full expression counts one nesting level: parentheses, function arguments and IN list
    // items all come through here.
    NodePtr parseExpression() {
        Nested nested(nesting_);
        return parseLogical(0);
    }

    // Logical operators from the loosest: IMP, EQV, XOR, OR, AND.
    NodePtr parseLogical(int level) {
        // The index into kOperators is the precedence level, and level 5 passes to NOT. So a OR b
        // AND c parses as OR(a, AND(b, c)), and a IMP b OR c as IMP(a, OR(b, c)).
        static const char* const kOperators[] = {"IMP", "EQV", "XOR", "OR", "AND"};
        if (level == 5)
            return parseNot();
        NodePtr left = parseLogical(level + 1);
        // The loop makes each operator left-associative: a OR b OR c becomes OR(OR(a, b), c). Each
        // step deepens the tree by one, which addChild limits.
        while (acceptWord(kOperators[level])) {
            NodePtr right = parseLogical(level + 1);
            NodePtr node = makeNode(NodeKind::Logical, JetValueType::Boolean);
            node->text = QLatin1String(kOperators[level]);
            addChild(*node, std::move(left));
            addChild(*node, std::move(right));
            left = std::move(node);
        }
        return left;
    }

    // NOT binds looser than comparisons, so NOT a = b is Not(Compare(a, b)). Each NOT in a row is
    // one nesting level, so thousands of them raise tooComplex.
    NodePtr parseNot() {
        if (acceptWord("NOT")) {
            Nested nested(nesting_);
            NodePtr node = makeNode(NodeKind::Not, JetValueType::Boolean);
            addChild(*node, parseNot());
            return node;
        }
        return parseComparison();
    }

    // Comparisons chain to the left: a = b = c compares the result of a = b with c. Operands come
    // from parseConcat, so & and arithmetic bind tighter.
    NodePtr parseComparison() {
        NodePtr left = parseConcat();
        for (;;) {
            const JetToken& token = peek();
            if (token.kind == JetTokenKind::Symbol &&
                (token.text == QLatin1String("=") || token.text == QLatin1String("<>") ||
                 token.text == QLatin1String("<") || token.text == QLatin1String(">") ||
                 token.text == QLatin1String("<=") || token.text == QLatin1String(">="))) {
                const QString op = next().text;
                NodePtr node = makeNode(NodeKind::Compare, JetValueType::Boolean);
                node->text = op;
                addChild(*node, std::move(left));
                addChild(*node, parseConcat());
                left = std::move(node);
                continue;
            }
            // A NOT is taken here only before LIKE, IN or BETWEEN. Any other NOT ends the loop and
            // is left for the caller, where it stands as an error.
            bool negated = false;
            if (token.isWord("NOT") &&
                (peek(1).isWord("LIKE") || peek(1).isWord("IN") || peek(1).isWord("BETWEEN"))) {
                next();
                negated = true;
            }
            if (acceptWord("LIKE")) {
                NodePtr node = makeNode(NodeKind::Like, JetValueType::Boolean);
                node->negated = negated;
                addChild(*node, std::move(left));
                addChild(*node, parseConcat());
                left = std::move(node);
            } else if (acceptWord("IN")) {
                expectSymbol("(", QString());
                NodePtr node;
                // IN accepts either a subquery, written now as text, or a list of full
                // expressions. Each list item counts one nesting level through parseExpression.
                if (peek().isWord("SELECT")) {
                    node = makeNode(NodeKind::InSelect, JetValueType::Boolean);
                    node->text = parseSelect(false, true).sql;
                    addChild(*node, std::move(left));
                } else {
                    node = makeNode(NodeKind::InList, JetValueType::Boolean);
                    addChild(*node, std::move(left));
                    // At least one item is required; "x IN ()" fails inside parseExpression on the
                    // ")".
                    do {
                        addChild(*node, parseExpression());
                    } while (acceptSymbol(","));
                }
                if (!acceptSymbol(")"))
                    failExpression();
                node->negated = negated;
                left = std::move(node);
            } else if (acceptWord("BETWEEN")) {
                // The bounds are read with parseConcat, so the AND after the low bound is not
                // taken as a logical AND: x BETWEEN 1 AND 5 AND y splits into Between(x, 1, 5) AND
                // y.
                NodePtr node = makeNode(NodeKind::Between, JetValueType::Boolean);
                node->negated = negated;
                addChild(*node, std::move(left));
                addChild(*node, parseConcat());
                if (!acceptWord("AND"))
                    failExpression();
                addChild(*node, parseConcat());
                left = std::move(node);
            } else if (!negated && acceptWord("IS")) {
                // Only "IS [NOT] NULL" is accepted. "x IS 5" raises the missing-operator error.
                NodePtr node = makeNode(NodeKind::IsNull, JetValueType::Boolean);
                node->negated = acceptWord("NOT");
                if (!acceptWord("NULL"))
                    failExpression();
                addChild(*node, std::move(left));
                left = std::move(node);
            } else {
                break;
            }
        }
        return left;
    }

    // Joins all & operands into one Concat node: a & b & c has three children and becomes
    // jet_concat(a, b, c), so a long chain deepens the tree by one level only. & binds looser than
    // arithmetic: a & b + c is a & (b + c).
    NodePtr parseConcat() {
        NodePtr first = parseBinary(0);
        if (!peek().isSymbol("&"))
            return first;
        // The result is typed Text whatever the operand types are, because & always yields text in
        // Jet.
        NodePtr node = makeNode(NodeKind::Concat, JetValueType::Text);
        addChild(*node, std::move(first));
        while (acceptSymbol("&"))
            addChild(*node, parseBinary(0));
        return node;
    }

    // Arithmetic from the loosest: + and -, MOD, \, * and /.
    NodePtr parseBinary(int level) {
        if (level == 4)
            return parseUnary();
        NodePtr left = parseBinary(level + 1);
        for (;;) {
            QString op;
            const JetToken& token = peek();
            if (level == 0 && (token.isSymbol("+") || token.isSymbol("-"))) {
                op = token.text;
            } else if (level == 1 && token.isWord("MOD")) {
                op = QStringLiteral("MOD");
            } else if (level == 2 && token.isSymbol("\\")) {
                op = token.text;
            } else if (level == 3 && (token.isSymbol("*") || token.isSymbol("/"))) {
                op = token.text;
            } else {
                break;
            }
            next();
            // Left-associative: 10 - 3 - 2 becomes (10 - 3) - 2.
            left = arithmetic(op, std::move(left), parseBinary(level + 1));
        }
        return left;
    }

    // Decides the result type from the operand types. Columns and parameters are Unknown. Text +
    // Text is Text. Number + Number and Date + Date are Number. Date + Number or Number + Date is
    // Date. A + with any Unknown or Text operand is Unknown. Date - Number is Date. Every other
    // operator gives Number. arithmeticSql later picks the SQL form from the operand types.
    NodePtr arithmetic(const QString& op, NodePtr left, NodePtr right) {
        JetValueType type = JetValueType::Number;
        const bool leftDate = left->type == JetValueType::Date;
        const bool rightDate = right->type == JetValueType::Date;
        if (op == QLatin1String("+")) {
            if (left->type == JetValueType::Text && right->type == JetValueType::Text) {
                type = JetValueType::Text;
            } else if (!(isNumeric(*left) && isNumeric(*right))) {
                type = JetValueType::Unknown;
            } else if (leftDate != rightDate) {
                type = JetValueType::Date;  // a date and a number of days
            }
        } else if (op == QLatin1String("-") && leftDate && !rightDate && isNumeric(*right)) {
            type = JetValueType::Date;
        }
        NodePtr node = makeNode(NodeKind::Arithmetic, type);
        node->text = op;
        addChild(*node, std::move(left));
        addChild(*node, std::move(right));
        return node;
    }

    // Signs are read before the power, so -2 ^ 2 becomes Negate(2 ^ 2), which is -4. A unary plus
    // is dropped. Each sign is a nesting level, so a long run of signs raises tooComplex.
    NodePtr parseUnary() {
        if (!peek().isSymbol("-") && !peek().isSymbol("+"))
            return parsePower();
        Nested nested(nesting_);
        // After the plus is consumed, the rest is parsed again, so "+ - x" ends up as Negate(x).
        if (next().isSymbol("+"))
            return parseUnary();
        NodePtr node = makeNode(NodeKind::Negate, JetValueType::Number);
        addChild(*node, parseUnary());
        return node;
    }

    // Left-associative: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2. An exponent may carry one minus, as in 2 ^ -1,
    // parsed right here against a primary. A plus or a second sign in the exponent falls through
    // to parsePrimary and fails.
    NodePtr parsePower() {
        NodePtr left = parsePrimary();
        while (acceptSymbol("^")) {
            NodePtr right;
            if (acceptSymbol("-")) {
                right = makeNode(NodeKind::Negate, JetValueType::Number);
                addChild(*right, parsePrimary());
            } else {
                right = parsePrimary();
            }
            left = arithmetic(QStringLiteral("^"), std::move(left), std::move(right));
        }
        return left;
    }

    // A primary is a literal, a parameter, a parenthesized expression or subquery, a function
    // call, NULL, TRUE, FALSE, EXISTS or a column. A word followed by "(" is a function call
    // unless it is a reserved word with no function of that name, so "IN (" never becomes a call,
    // and an unknown unreserved word raises the undefined-function error. Number and date literals
    // record the index of their token before the cursor moves, so comparedOperand can bind them
    // later.
    NodePtr parsePrimary() {
        const JetToken& token = peek();
        switch (token.kind) {
            case JetTokenKind::Number: {
                // A number is kept as the text it was written in. Only a date literal is
                // converted, through dateLiteral.
                NodePtr node = makeNode(NodeKind::Literal, JetValueType::Number);
                node->token = static_cast<int>(pos_);
                node->text = next().text;
                node->numericLiteral = true;
                return node;
            }
            case JetTokenKind::String: {
                // A string token's text is raw. It is quoted here for SQLite, with inner quotes
                // doubled.
                NodePtr node = makeNode(NodeKind::Literal, JetValueType::Text);
                node->text = sqlString(next().text);
                return node;
            }
            case JetTokenKind::Date: {
                NodePtr node = makeNode(NodeKind::Literal, JetValueType::Date);
                node->token = static_cast<int>(pos_);
                node->text = dateLiteral(next().text);
                node->numericLiteral = true;
                return node;
            }
            case JetTokenKind::Parameter: {
                next();
                // Numbered, so that the order in which the translation writes the
                // operands never changes which value a "?" receives.
                NodePtr node = makeNode(NodeKind::Parameter);
                // Counted in order of appearance in the text, so the first "?" is ?1 and the
                // second ?2. An expression that repeats a numbered parameter, as compareSql does,
                // reuses the same value.
                node->text = QLatin1Char('?') + QString::number(++parameterCount_);
                return node;
            }
            case JetTokenKind::Symbol:
                // A parenthesized expression adds its nesting level inside parseExpression. A
                // parenthesized subquery is parsed as a full SELECT with ORDER BY allowed.
                if (token.isSymbol("(")) {
                    next();
                    NodePtr node;
                    if (peek().isWord("SELECT")) {
                        node = makeNode(NodeKind::Subquery);
                        node->text = parseSelect(false, true).sql;
                    } else {
                        node = parseExpression();
                    }
                    if (!acceptSymbol(")"))
                        failExpression();
                    return node;
                }
                // Any other symbol cannot start an operand, such as a stray ")" or ",".
                failExpression();
            case JetTokenKind::Name:
                return parseColumnReference();
            case JetTokenKind::Word:
                break;
            case JetTokenKind::End:
                failExpression();
        }
        // A word: a function call, a constant, EXISTS or a name.
        // Left( and Right( are functions; LEFT JOIN never has a "(" after LEFT.
        if (peek(1).isSymbol("(") && (!isReserved(token) || findJetFunction(token.text)))
            return parseFunctionCall();
        if (token.isWord("NULL")) {
            next();
            NodePtr node = makeNode(NodeKind::Literal);
            node->text = QStringLiteral("NULL");
            return node;
        }
        // TRUE and FALSE become Jet's -1 and 0. They count as numeric literals for isConstant, but
        // their token index stays -1, so they are never bound.
        if (token.isWord("TRUE") || token.isWord("FALSE")) {
            NodePtr node = makeNode(NodeKind::Literal, JetValueType::Number);
            node->text = next().isWord("TRUE") ? QStringLiteral("(-1)") : QStringLiteral("0");
            node->numericLiteral = true;
            return node;
        }
        // EXISTS must be followed by "(SELECT"; the subquery is written as text right away.
        if (token.isWord("EXISTS")) {
            next();
            if (!acceptSymbol("(") || !peek().isWord("SELECT"))
                failExpression();
            NodePtr node = makeNode(NodeKind::Exists, JetValueType::Boolean);
            node->text = parseSelect(false, true).sql;
            if (!acceptSymbol(")"))
                failExpression();
            return node;
        }
        // A reserved word that is none of the above, such as AND in "WHERE AND x", cannot stand as
        // an operand.
        if (isReserved(token))
            failExpression();
        return parseColumnReference();
    }

    // When jetDateLiteralNeedsYear reports the text needs a year supplied, the result is flagged
    // as depending on today's date, and the flag is passed on by run().
    QString dateLiteral(const QString& text) {
        if (jetDateLiteralNeedsYear(text))
            dependsOnToday_ = true;
        return sqlReal(jetDateLiteralValue(text));
    }

    // The first token is a Name or unreserved Word, as checked by the callers. Each part is quoted
    // and the parts are joined by ".", with "!" treated as "." like in Jet. Example: [Orders]![Id]
    // gives names ["Orders", "Id"] and text "Orders"."Id".
    NodePtr parseColumnReference() {
        NodePtr node = makeNode(NodeKind::Column);
        QStringList quoted;
        node->names.append(next().text);
        quoted.append(quoteSqlName(node->names.back()));
        while (peek().isSymbol(".") || peek().isSymbol("!")) {
            // "t.*" turns the node into a Star with the qualifier kept, giving "t".*. Anything
            // after it is left for the caller.
            if (peek(1).isSymbol("*")) {
                next();
                next();
                node->kind = NodeKind::Star;
                break;
            }
            // A separator must be followed by a name or "*", otherwise it is the missing-operator
            // error.
            if (!isNameToken(peek(1)))
                failExpression();
            next();
            node->names.append(next().text);
            quoted.append(quoteSqlName(node->names.back()));
        }
        node->text = quoted.join(QLatin1Char('.'));
        if (node->kind == NodeKind::Star)
            node->text += QLatin1String(".*");
        return node;
    }

    // Called only when the next token is "(", which the second next() skips. The arguments are
    // full expressions, so each one counts one nesting level.
    NodePtr parseFunctionCall() {
        const JetToken& nameToken = next();
        const JetFunction* function = findJetFunction(nameToken.text);
        // The name is looked up through findJetFunction; a name it does not find is reported with
        // its own error code, not as a syntax error.
        if (!function) {
            throw DbError(
                kErrUndefinedFunction,
                QStringLiteral("Undefined function '%1' in expression.").arg(nameToken.text));
        }
        next();  // (
        NodePtr node = makeNode(NodeKind::Function, function->result);
        node->function = function;
        // count(*) is accepted only for the builtin aggregate whose SQLite name is count. For any
        // other function, "*" fails as an argument.
        if (function->form == JetFunctionForm::BuiltinAggregate && peek().isSymbol("*") &&
            QLatin1String(function->sqlName) == QLatin1String("count")) {
            next();
            node->starArgument = true;
        } else if (!peek().isSymbol(")")) {
            // DISTINCT is accepted only as the first word inside an aggregate call: Count(DISTINCT
            // x) becomes count(DISTINCT x).
            if ((function->form == JetFunctionForm::BuiltinAggregate ||
                 function->form == JetFunctionForm::Aggregate) &&
                acceptWord("DISTINCT")) {
                node->distinctArgument = true;
            }
            do {
                addChild(*node, parseExpression());
            } while (acceptSymbol(","));
        }
        if (!acceptSymbol(")"))
            failExpression();
        // count(*) counts as one argument. An empty list "()" counts as zero and passes only when
        // the function's minimum allows it.
        const int count = node->starArgument ? 1 : int(node->children.size());
        if (count < function->minArgs || count > function->maxArgs) {
            throw DbError(kErrSyntax,
                          QStringLiteral("Wrong number of arguments used with function '%1' in "
                                         "query expression.")
                              .arg(nameToken.text));
        }
        // IIf keeps a type only when both branches agree: IIf(c, 1, 2) is Number, and IIf(c, 1,
        // 'a') is Unknown.
        if (function->form == JetFunctionForm::IIf) {
            const JetValueType a = node->children[1]->type;
            const JetValueType b = node->children[2]->type;
            node->type = a == b ? a : JetValueType::Unknown;
        }
        // Int and Fix of a date give the date's day; Min, Max, First and Last the type of
        // what they read.
        const QLatin1String name(function->jetName);
        if (!node->children.empty() &&
            (name == QLatin1String("Int") || name == QLatin1String("Fix") ||
             name == QLatin1String("Min") || name == QLatin1String("Max") ||
             name == QLatin1String("First") || name == QLatin1String("Last")) &&
            node->children[0]->type == JetValueType::Date) {
            node->type = JetValueType::Date;
        }
        return node;
    }

    // ---- writing expressions ----

    // An expression whose value is used; conditions give Jet's True (-1) and False (0).
    QString value(const Node& node) {
        // SQLite comparisons give 1 or 0, while Jet's True is -1, so a condition used as a value
        // is negated. Example: SELECT a = b writes (-("a" = "b")), which yields -1 or 0.
        if (node.type == JetValueType::Boolean)
            return QLatin1String("(-") + raw(node) + QLatin1Char(')');
        return raw(node);
    }

    // An expression used as a condition (WHERE, ON, HAVING, operands of AND, OR, NOT).
    QString condition(const Node& node) { return raw(node); }

    // The condition of a WHERE, ON or HAVING clause, in which the date and number literals
    // that columns are compared with become parameters when the statement's literals are
    // bound.
    QString clauseCondition(const Node& node) {
        // Binding is switched on only while this clause is written, and the outer setting is
        // restored afterwards. Result columns, GROUP BY keys, ORDER BY keys, assignments and index
        // conditions are written with it off, so their literals stay in the text. With
        // bindLiterals_ false, nothing is bound.
        const bool outer = bindingHere_;
        bindingHere_ = bindLiterals_;
        QString sql = condition(node);
        bindingHere_ = outer;
        return sql;
    }

    // An operand that a column is compared with: a date or number literal is written as a
    // parameter numbered after those of the Jet text, in a clause that binds its literals.
    // Only these comparisons are bound: the literals of the result columns, of arithmetic
    // (a filtered index states its own), of TOP, ORDER BY and GROUP BY stay in the text.
    QString comparedOperand(const Node& node, const Node& other) {
        // A literal is bound only when it has a token (a number or date literal, not TRUE or
        // FALSE), the other operand is a bare column, and fewer than kMaxBoundLiterals are already
        // bound. A literal inside arithmetic, as in a + 1 = b, is written by value() and stays in
        // the text.
        if (!bindingHere_ || node.token < 0 || other.kind != NodeKind::Column ||
            boundLiterals_.size() >= kMaxBoundLiterals)
            return value(node);
        // boundLiterals_ records token indexes in writing order, which is also the order of the
        // parameter numbers, so the caller can bind each literal's value to its number.
        boundLiterals_.push_back(node.token);
        // Example: "WHERE a = ? AND b > 5" has one given parameter, so 5 is written as ?2, and its
        // token index is the first entry of boundLiterals_.
        return QLatin1Char('?') + QString::number(givenParameters_ + int(boundLiterals_.size()));
    }

    // Writes a node without Jet's True conversion: conditions are only tested for truth, and
    // SQLite counts any nonzero value as true.
    QString raw(const Node& node) {
        const auto& c = node.children;
        switch (node.kind) {
            case NodeKind::Literal:
            case NodeKind::Column:
            case NodeKind::Star:
            case NodeKind::Parameter:
                return node.text;
            case NodeKind::Negate:
                return QLatin1String("(- ") + value(*c[0]) + QLatin1Char(')');
            case NodeKind::Arithmetic:
                return arithmeticSql(node);
            case NodeKind::Concat: {
                QStringList parts;
                for (const NodePtr& child : c)
                    parts.append(value(*child));
                return QLatin1String("jet_concat(") + parts.join(QLatin1String(", ")) +
                       QLatin1Char(')');
            }
            case NodeKind::Compare:
                return compareSql(node);
            case NodeKind::Like:
                // The pattern goes first and the value second: Name LIKE 'A*' becomes
                // (jet_like('A*', "Name")).
                return QLatin1String(node.negated ? "(NOT jet_like(" : "(jet_like(") +
                       value(*c[1]) + QLatin1String(", ") + value(*c[0]) + QLatin1String("))");
            case NodeKind::IsNull:
                return QLatin1Char('(') + value(*c[0]) +
                       QLatin1String(node.negated ? " IS NOT NULL)" : " IS NULL)");
            case NodeKind::InList: {
                QStringList items;
                // Each list item is a candidate for binding against the left operand, so an IN
                // list of literals compared with a column becomes parameters up to
                // kMaxBoundLiterals; the rest stay in the text.
                for (size_t i = 1; i < c.size(); ++i)
                    items.append(comparedOperand(*c[i], *c[0]));
                // For a non-column left operand, collatedOperand adds a collation, so the list is
                // compared the way a text column would compare it.
                return QLatin1Char('(') + collatedOperand(*c[0]) +
                       QLatin1String(node.negated ? " NOT IN (" : " IN (") +
                       items.join(QLatin1String(", ")) + QLatin1String("))");
            }
            case NodeKind::InSelect:
                return QLatin1Char('(') + collatedOperand(*c[0]) +
                       QLatin1String(node.negated ? " NOT IN (" : " IN (") + node.text +
                       QLatin1String("))");
            // Both bounds may be bound when the tested value is a column: "d BETWEEN #1/1/2020#
            // AND #2/1/2020#" on a column d binds both day numbers.
            case NodeKind::Between:
                return QLatin1Char('(') + collatedOperand(*c[0]) +
                       QLatin1String(node.negated ? " NOT BETWEEN " : " BETWEEN ") +
                       comparedOperand(*c[1], *c[0]) + QLatin1String(" AND ") +
                       comparedOperand(*c[2], *c[0]) + QLatin1Char(')');
            case NodeKind::Not:
                return QLatin1String("(NOT ") + condition(*c[0]) + QLatin1Char(')');
            case NodeKind::Logical:
                return logicalSql(node);
            case NodeKind::Function:
                return functionSql(node);
            case NodeKind::Subquery:
                return QLatin1Char('(') + node.text + QLatin1Char(')');
            case NodeKind::Exists:
                return QLatin1String("(EXISTS (") + node.text + QLatin1String("))");
        }
        return QString();
    }

    // Picks the SQLite form from the operand types computed in arithmetic(). Dates count as
    // numeric here, so a date plus days is a plain addition.
    QString arithmeticSql(const Node& node) {
        const Node& a = *node.children[0];
        const Node& b = *node.children[1];
        const QString& op = node.text;
        if (op == QLatin1String("+")) {
            // Two numeric operands use SQLite's +. Two text operands use ||, because SQLite's +
            // would convert text to numbers.
            if (isNumeric(a) && isNumeric(b)) {
                return QLatin1Char('(') + value(a) + QLatin1String(" + ") + value(b) +
                       QLatin1Char(')');
            }
            if (a.type == JetValueType::Text && b.type == JetValueType::Text) {
                return QLatin1Char('(') + value(a) + QLatin1String(" || ") + value(b) +
                       QLatin1Char(')');
            }
            // Jet joins two texts with + and adds everything else; only the values tell.
            return QLatin1String("jet_add(") + value(a) + QLatin1String(", ") + value(b) +
                   QLatin1Char(')');
        }
        // Minus and times mean the same in SQLite and are written unchanged.
        if (op == QLatin1String("-") || op == QLatin1String("*")) {
            return QLatin1Char('(') + value(a) + QLatin1Char(' ') + op + QLatin1Char(' ') +
                   value(b) + QLatin1Char(')');
        }
        // Example: 7 / 2 becomes (CAST(7 AS REAL) / 2), which is 3.5, where SQLite's integer
        // division would give 3.
        if (op == QLatin1String("/")) {
            // Jet divides in floating point, also two whole numbers.
            return QLatin1String("(CAST(") + value(a) + QLatin1String(" AS REAL) / ") + value(b) +
                   QLatin1Char(')');
        }
        const char* function = op == QLatin1String("\\")    ? "jet_intdiv("
                               : op == QLatin1String("MOD") ? "jet_mod("
                                                            : "jet_power(";
        return QLatin1String(function) + value(a) + QLatin1String(", ") + value(b) +
               QLatin1Char(')');
    }

    // The left operand of IN and BETWEEN: an expression that is no column compares texts
    // the way text columns do.
    QString collatedOperand(const Node& node) {
        // Columns carry their own collation and numbers need none. Any other expression, such as a
        // function result or a string literal, gets JETNOCASE.
        if (node.kind == NodeKind::Column || isNumeric(node))
            return value(node);
        return value(node) + QLatin1String(" COLLATE JETNOCASE");
    }

    // Writes a comparison. Int(column) = constant gets a special range form; every other
    // comparison writes both operands through comparedOperand, left first, so parameter numbers
    // follow the text order.
    QString compareSql(const Node& node) {
        const Node& a = *node.children[0];
        const Node& b = *node.children[1];
        // Example: Int(X) = 3 becomes ("X" >= CAST(3 AS REAL) AND "X" < CAST(3 + 1 AS REAL) AND
        // <the Int call> = 3). The constant's text is repeated three times and never bound here. A
        // parameter such as ?1 repeated this way still receives one value.
        if (node.text == QLatin1String("=")) {
            // Int(column) = whole number also bounds the column, so that an index on the
            // column serves the comparison; the result is the same.
            const Node* call = nullptr;
            const Node* constant = nullptr;
            if (isIntOfColumn(a) && isConstant(b)) {
                call = &a;
                constant = &b;
            } else if (isIntOfColumn(b) && isConstant(a)) {
                call = &b;
                constant = &a;
            }
            // Only "=" gets this rewrite; for <, >, <> and the rest of the comparisons, the Int
            // call is written as is.
            if (call) {
                const QString column = call->children[0]->text;
                const QString number = constant->text;
                // The bounds are REAL so that the column's values compare as numbers even
                // when it holds texts.
                return QLatin1Char('(') + column + QLatin1String(" >= CAST(") + number +
                       QLatin1String(" AS REAL) AND ") + column + QLatin1String(" < CAST(") +
                       number + QLatin1String(" + 1 AS REAL) AND ") + raw(*call) +
                       QLatin1String(" = ") + number + QLatin1Char(')');
            }
        }
        QString sql = QLatin1Char('(') + comparedOperand(a, b) + QLatin1Char(' ') + node.text +
                      QLatin1Char(' ') + comparedOperand(b, a);
        // Text columns bring their collation; other text comparisons get the same one.
        if (a.kind != NodeKind::Column && b.kind != NodeKind::Column &&
            !(isNumeric(a) && isNumeric(b))) {
            // Added only when neither side is a column and not both sides are numeric: 'a' = 'A'
            // becomes ('a' = 'A' COLLATE JETNOCASE).
            sql += QLatin1String(" COLLATE JETNOCASE");
        }
        return sql + QLatin1Char(')');
    }

    // TRUE, FALSE and every number, date literal or "?" counts as constant. A negated number is a
    // Negate node and does not.
    static bool isConstant(const Node& node) {
        return node.numericLiteral || node.kind == NodeKind::Parameter;
    }

    // Reads the first child without a check, relying on Int having at least one argument after the
    // argument count test in parseFunctionCall.
    static bool isIntOfColumn(const Node& node) {
        return node.kind == NodeKind::Function &&
               QLatin1String(node.function->jetName) == QLatin1String("Int") &&
               node.children[0]->kind == NodeKind::Column;
    }

    // Both operands are written as conditions, without the -1 conversion.
    QString logicalSql(const Node& node) {
        const QString a = condition(*node.children[0]);
        const QString b = condition(*node.children[1]);
        const QString& op = node.text;
        if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
            return QLatin1Char('(') + a + QLatin1Char(' ') + op + QLatin1Char(' ') + b +
                   QLatin1Char(')');
        }
        // NOT turns any nonzero value into 0 and zero into 1 before comparing, so -1 and 1 both
        // count as true: XOR is (NOT a) <> (NOT b), and EQV is the same with =.
        if (op == QLatin1String("XOR")) {
            return QLatin1String("((NOT ") + a + QLatin1String(") <> (NOT ") + b +
                   QLatin1String("))");
        }
        if (op == QLatin1String("EQV")) {
            return QLatin1String("((NOT ") + a + QLatin1String(") = (NOT ") + b +
                   QLatin1String("))");
        }
        // IMP is true unless a is true and b false, written as (NOT a) OR b.
        return QLatin1String("((NOT ") + a + QLatin1String(") OR ") + b + QLatin1Char(')');  // IMP
    }

    // IIf, Nz and IsNull have their own SQL forms. Every other function is written as its SQLite
    // name with its arguments, each argument written as a value.
    QString functionSql(const Node& node) {
        const JetFunction& f = *node.function;
        const auto& c = node.children;
        switch (f.form) {
            case JetFunctionForm::IIf:
                return QLatin1String("(CASE WHEN ") + condition(*c[0]) + QLatin1String(" THEN ") +
                       value(*c[1]) + QLatin1String(" ELSE ") + value(*c[2]) +
                       QLatin1String(" END)");
            // Nz with one argument falls back to '', so Nz(x) is COALESCE(x, '').
            case JetFunctionForm::Nz:
                return QLatin1String("COALESCE(") + value(*c[0]) + QLatin1String(", ") +
                       (c.size() > 1 ? value(*c[1]) : QStringLiteral("''")) + QLatin1Char(')');
            case JetFunctionForm::IsNull:
                return QLatin1Char('(') + value(*c[0]) + QLatin1String(" IS NULL)");
            case JetFunctionForm::Scalar:
            case JetFunctionForm::Aggregate:
            case JetFunctionForm::BuiltinAggregate:
                break;
        }
        if (node.starArgument)
            return QLatin1String(f.sqlName) + QLatin1String("(*)");
        QStringList args;
        for (const NodePtr& child : c)
            args.append(value(*child));
        return QLatin1String(f.sqlName) + QLatin1Char('(') +
               QLatin1String(node.distinctArgument ? "DISTINCT " : "") +
               args.join(QLatin1String(", ")) + QLatin1Char(')');
    }

    // ---- SELECT ----

    SelectResult parseSelect(bool allowInto, bool allowOrderBy) {
        // Order of parsing: DISTINCT, DISTINCTROW or ALL; TOP; result columns; INTO; FROM; WHERE;
        // GROUP BY; HAVING; UNION branches; ORDER BY. The pieces are then assembled, and a LIMIT
        // is computed from TOP.
        next();  // SELECT
        bool distinct = false;
        bool distinctRow = false;
        if (acceptWord("DISTINCT")) {
            distinct = true;
        } else if (acceptWord("DISTINCTROW")) {
            distinctRow = true;
        } else {
            acceptWord("ALL");
        }
        QString top;
        bool percent = false;
        if (acceptWord("TOP")) {
            bool ok = false;
            // TOP takes only a Number token that reads as an int above zero: TOP 10 passes, while
            // TOP 0, TOP 2.5 and TOP x fail.
            const int n = peek().kind == JetTokenKind::Number ? peek().text.toInt(&ok) : 0;
            if (!ok || n <= 0)
                fail(QStringLiteral("The TOP clause needs a whole number above 0."));
            // The token's own text becomes the LIMIT value later.
            top = next().text;
            percent = acceptWord("PERCENT");
            // TOP n PERCENT allows n from 1 to 100.
            if (percent && n > 100)
                fail(QStringLiteral("The TOP ... PERCENT clause needs a number up to 100."));
        }

        QStringList items;
        QStringList aliases;  // the names given with AS
        // What the expressions before the first "*" yield; the columns they read are
        // found in the FROM clause, which comes after them.
        std::vector<ResultColumnType> resultTypes;
        // readColumns[i] holds the names of the column that result column i reads, empty when its
        // type is not taken from a column. The names are resolved to a table after FROM is parsed.
        std::vector<QStringList> readColumns;
        bool aggregate = false;
        bool star = false;
        int unnamed = 0;
        // A result column is either a lone "*" or an expression with an optional AS alias.
        do {
            if (acceptSymbol("*")) {
                items.append(QStringLiteral("*"));
                star = true;
                continue;
            }
            NodePtr item = parseExpressionClause();
            star = star || item->kind == NodeKind::Star;
            // After the first star, no types are collected, because the number and order of the
            // columns "*" yields is unknown here.
            if (!star) {
                ResultColumnType type;
                type.date = item->type == JetValueType::Date;
                QStringList read;
                // Only a call on a single bare column is examined. Sum gives dbCurrency; Int and
                // Fix give dbDate; Min, Max, First and Last keep onlyType unknown but record the
                // column read.
                if (item->kind == NodeKind::Function && item->children.size() == 1 &&
                    item->children[0]->kind == NodeKind::Column) {
                    const QLatin1String name(item->function->jetName);
                    if (name == QLatin1String("Sum")) {
                        type.onlyType = dbCurrency;
                    } else if (name == QLatin1String("Int") || name == QLatin1String("Fix")) {
                        type.onlyType = dbDate;  // the day of a date is a date
                    }
                    if (type.onlyType != dbUnknownType || name == QLatin1String("Min") ||
                        name == QLatin1String("Max") || name == QLatin1String("First") ||
                        name == QLatin1String("Last")) {
                        read = item->children[0]->names;
                    }
                } else if (item->kind == NodeKind::Arithmetic &&
                           (item->text == QLatin1String("+") || item->text == QLatin1String("-")) &&
                           item->children[0]->kind == NodeKind::Column &&
                           item->children[1]->type == JetValueType::Number) {
                    // A date column plus or minus a number of days is a date.
                    type.onlyType = dbDate;
                    read = item->children[0]->names;
                }
                resultTypes.push_back(type);
                readColumns.push_back(read);
            }
            // Any aggregate anywhere in a column, outside subqueries, marks the query as
            // aggregate. That rules out topWithoutTies and rowidSql.
            aggregate = aggregate || containsAggregate(*item);
            QString sql = value(*item);
            // Example: SELECT a + 1, b, c * 2 names the first column Expr1000 and the third
            // Expr1001. Plain columns, stars and aliased columns do not use up a number.
            if (acceptWord("AS")) {
                aliases.append(parseName(
                    QStringLiteral("Syntax error in query expression: alias missing after AS.")));
                sql += QLatin1String(" AS ") + quoteSqlName(aliases.back());
            } else if (item->kind != NodeKind::Column && item->kind != NodeKind::Star) {
                // Jet names unnamed expressions Expr1000, Expr1001, ...
                sql += QLatin1String(" AS \"Expr") + QString::number(1000 + unnamed++) +
                       QLatin1Char('"');
            }
            items.append(sql);
        } while (acceptSymbol(","));

        SelectResult result;
        // Only the outermost SELECT may write INTO. Subqueries and UNION branches pass allowInto
        // as false.
        if (acceptWord("INTO")) {
            if (!allowInto)
                fail(QStringLiteral("SELECT ... INTO is not allowed in a subquery."));
            result.intoTable =
                parseName(QStringLiteral("Syntax error in SELECT ... INTO: table name missing."));
        }

        FromClause from;
        bool hasFrom = false;
        if (acceptWord("FROM")) {
            hasFrom = true;
            parseFromList(from);
        }
        QString tail;
        // WHERE and HAVING go through clauseCondition and may bind literals. GROUP BY keys are
        // written with value() and keep theirs.
        if (acceptWord("WHERE"))
            tail += QLatin1String(" WHERE ") + clauseCondition(*parseExpressionClause());
        bool grouped = false;
        if (acceptWord("GROUP")) {
            expectWord("BY", QStringLiteral("Syntax error in GROUP BY clause."));
            grouped = true;
            QStringList keys;
            do {
                keys.append(value(*parseExpressionClause()));
            } while (acceptSymbol(","));
            tail += QLatin1String(" GROUP BY ") + keys.join(QLatin1String(", "));
        }
        if (acceptWord("HAVING")) {
            grouped = true;
            tail += QLatin1String(" HAVING ") + clauseCondition(*parseExpressionClause());
        }
        bool hasUnion = false;
        // Each following branch is parsed with ORDER BY disallowed, so an ORDER BY after the last
        // branch is taken here and applies to the whole union.
        while (acceptWord("UNION")) {
            hasUnion = true;
            const bool all = acceptWord("ALL");
            if (!peek().isWord("SELECT"))
                fail(QStringLiteral("Syntax error in UNION query."));
            tail += QLatin1String(all ? " UNION ALL " : " UNION ") + parseSelect(false, false).sql;
        }
        QString orderBy;
        QStringList keys;
        QStringList lastKeyColumn;  // the names of the last key when it is a column
        // Nested SELECTs reach this point only with allowOrderBy true when they are subqueries;
        // UNION branches skip it.
        if (allowOrderBy && acceptWord("ORDER")) {
            expectWord("BY", QStringLiteral("Syntax error in ORDER BY clause."));
            do {
                // A leading + keeps the key's value and its column's collation but leaves
                // the order to a sort of the rows found instead of a walk along an index:
                // quicker for a search that reads the whole table anyway.
                const bool sortFound = acceptSymbol("+");
                const NodePtr keyNode = parseExpressionClause();
                // Only the last key matters for topWithoutTies, so each key overwrites this value.
                lastKeyColumn = keyNode->kind == NodeKind::Column ? keyNode->names : QStringList();
                QString key = value(*keyNode);
                if (sortFound)
                    key.prepend(QLatin1Char('+'));
                if (acceptWord("DESC")) {
                    key += QLatin1String(" DESC");
                } else if (acceptWord("ASC")) {
                    key += QLatin1String(" ASC");
                }
                keys.append(key);
            } while (acceptSymbol(","));
            orderBy = QLatin1String(" ORDER BY ") + keys.join(QLatin1String(", "));
        }

        // DISTINCTROW leaves out repeated rows of the tables read; one table has none, and
        // a join keeps rows that differ in the columns shown.
        const bool joined = hasFrom && from.joined();
        // Example: SELECT DISTINCTROW a FROM t gives SELECT a, while with a JOIN it gives SELECT
        // DISTINCT a.
        const QString head =
            QLatin1String(distinct || (distinctRow && joined) ? "SELECT DISTINCT " : "SELECT ");
        const QString fromSql = hasFrom ? QLatin1String(" FROM ") + from.sql : QString();
        const QString core = head + items.join(QLatin1String(", ")) + fromSql + tail;
        QString limit;
        if (!top.isEmpty() && !percent) {
            limit = QLatin1String(" LIMIT ") + top;
            // The rank limit applies only with an ORDER BY, no DISTINCT, and no UNION. Otherwise
            // TOP n is a plain LIMIT n.
            if (!keys.isEmpty() && head == QLatin1String("SELECT ") && !hasUnion) {
                // Jet also returns the rows tied with the last of the first n: the rows
                // whose rank in the order is at most n.
                if (!grouped && !aggregate)
                    result.topWithoutTies =
                        topWithoutTies(from, hasFrom, aliases, lastKeyColumn,
                                       core + orderBy + QLatin1String(" LIMIT ") + top);
                // Example: TOP 2 with sort keys 90, 80, 80, 70 gives ranks 1, 2, 2, 4. Two rows
                // rank at most 2... rather, three rows have rank at most 2, so the LIMIT is 3 and
                // the tie with the second row is returned. The count reruns the FROM, WHERE, GROUP
                // BY and HAVING text without the result columns.
                limit =
                    QLatin1String(" LIMIT (SELECT count(*) FROM (SELECT RANK() OVER (ORDER BY ") +
                    keys.join(QLatin1String(", ")) + QLatin1String(") AS jet_rank") + fromSql +
                    tail + QLatin1String(") WHERE jet_rank <= ") + top + QLatin1Char(')');
            }
        }
        // The limit rounds up count * n / 100: with 10 rows and TOP 25 PERCENT, n is 2.5, which
        // gives 2 + 1 = 3 rows. The count runs over the whole query without ORDER BY or LIMIT.
        if (percent) {
            limit = QLatin1String(
                        " LIMIT (SELECT CAST(n AS INTEGER) + (n > CAST(n AS INTEGER)) FROM "
                        "(SELECT COUNT(*) * ") +
                    top + QLatin1String(" / 100.0 AS n FROM (") + core + QLatin1String(")))");
        }
        result.sql = core + orderBy + limit;
        // Any "*" or "t.*" gives -1, which makes parseInsert leave INSERT ... SELECT for the
        // caller to finish.
        result.columnCount = star ? -1 : int(items.size());
        // A qualified column is matched to the table by alias or name. An unqualified one is
        // matched only when FROM reads exactly one base table. An unmatched column leaves the
        // type's table and column empty.
        for (size_t i = 0; i < resultTypes.size(); ++i) {
            const QStringList& read = readColumns[i];
            if (read.isEmpty())
                continue;
            const TableRef* table = nullptr;
            if (read.size() == 2)
                table = from.find(read.front());
            else if (read.size() == 1 && from.tables.size() == 1)
                table = &from.tables.front();
            if (table) {
                resultTypes[i].table = table->name;
                resultTypes[i].column = read.back();
            }
        }
        result.resultTypes = std::move(resultTypes);
        // singleTable is set for a single-table read even when it is grouped or limited. rowidSql
        // needs a plain read in addition.
        if (hasFrom && !joined && from.tables.size() == 1) {
            const TableRef& table = from.tables.front();
            result.singleTable = table.name;
            if (!distinct && !grouped && !aggregate && !hasUnion && top.isEmpty()) {
                // Without an order of its own, a dynaset holds its rows in key order, also
                // when it reads only their keys through another index.
                const QString rowid = quoteSqlName(table.qualifier()) + QLatin1String(".rowid");
                // The same query with the table's rowid added under kJetRowidColumn. It is ordered
                // by rowid when the query has no ORDER BY, otherwise by the query's own order.
                result.rowidSql =
                    head + items.join(QLatin1String(", ")) + QLatin1String(", ") + rowid +
                    QLatin1String(" AS \"") + QLatin1String(kJetRowidColumn) + QLatin1Char('"') +
                    fromSql + tail +
                    (orderBy.isEmpty() ? QLatin1String(" ORDER BY ") + rowid : orderBy);
            }
        }
        return result;
    }

    // Comma-separated parts are kept as written. Each comma only raises commaJoins, which makes
    // the clause count as joined.
    void parseFromList(FromClause& from) {
        QStringList parts;
        parts.append(parseJoinChain(from));
        while (acceptSymbol(",")) {
            ++from.commaJoins;
            parts.append(parseJoinChain(from));
        }
        from.sql = parts.join(QLatin1String(", "));
    }

    // Reads a table reference followed by any number of INNER, LEFT or RIGHT [OUTER] JOIN ... ON
    // ... steps. Each step adds matching entries to joins, joinTypes and onConditions.
    QString parseJoinChain(FromClause& from) {
        QString sql = parseTableReference(from);
        for (;;) {
            QString type;
            if (acceptWord("INNER")) {
                type = QStringLiteral("INNER");
            } else if (acceptWord("LEFT")) {
                acceptWord("OUTER");
                type = QStringLiteral("LEFT");
            } else if (acceptWord("RIGHT")) {
                acceptWord("OUTER");
                type = QStringLiteral("RIGHT");
            } else {
                break;
            }
            expectWord("JOIN", QStringLiteral("Syntax error in JOIN operation."));
            // A parenthesized right side, such as a nested join or a subquery, gives the step no
            // table index, which later rules out topWithoutTies.
            const bool nested = peek().isSymbol("(");
            const size_t tablesBefore = from.tables.size();
            const QString right = parseTableReference(from);
            expectWord("ON", QStringLiteral("Syntax error in JOIN operation."));
            const NodePtr onNode = parseExpressionClause();
            // ON conditions may bind literals just like WHERE, and are written once here; UPDATE
            // reuses this text.
            const QString on = clauseCondition(*onNode);
            JoinStep step;
            step.type = type;
            // The right side added exactly one table only when it was a bare table; a subquery
            // adds none.
            if (!nested && from.tables.size() == tablesBefore + 1) {
                step.table = int(tablesBefore);
                step.matchedColumn = matchedColumn(*onNode, from.tables.back().qualifier());
            }
            from.joins.push_back(step);
            from.joinTypes.append(type);
            from.onConditions.append(on);
            sql += QLatin1Char(' ') + type + QLatin1String(" JOIN ") + right +
                   QLatin1String(" ON ") + on;
        }
        return sql;
    }

    // The column of the table `qualifier` that a join condition requires to equal a column
    // of another table (in an "=" of two qualified columns, alone or among ANDs); empty
    // when there is none.
    static QString matchedColumn(const Node& on, const QString& qualifier) {
        // Searches AND operands depth-first and returns the first match. OR and other operators
        // give nothing, since they do not force equality.
        if (on.kind == NodeKind::Logical && on.text == QLatin1String("AND")) {
            for (const NodePtr& child : on.children) {
                const QString column = matchedColumn(*child, qualifier);
                if (!column.isEmpty())
                    return column;
            }
            return QString();
        }
        // Both sides must be qualified columns. Example: ON a.id = b.aid with qualifier b gives
        // aid. ON a.x = a.y, or an unqualified column, gives nothing.
        if (on.kind != NodeKind::Compare || on.text != QLatin1String("=") ||
            on.children[0]->kind != NodeKind::Column || on.children[1]->kind != NodeKind::Column)
            return QString();
        const QStringList& a = on.children[0]->names;
        const QStringList& b = on.children[1]->names;
        if (a.size() != 2 || b.size() != 2)
            return QString();
        const bool inA = a.front().compare(qualifier, Qt::CaseInsensitive) == 0;
        const bool inB = b.front().compare(qualifier, Qt::CaseInsensitive) == 0;
        if (inA == inB)
            return QString();
        return inA ? a.back() : b.back();
    }

    // The columns that make a TOP of `from` ordered last by `lastKey` free of ties when each
    // is its table's integer key: that key, in the first table, and the column by which
    // every INNER or LEFT JOIN matches at most one row of the table it adds. Nothing when
    // rows could tie whatever the keys (the last key no column of the first table, a RIGHT
    // or comma join, a nested join, a subquery, a join on anything but equal columns).
    static std::optional<TopWithoutTies> topWithoutTies(const FromClause& from, bool hasFrom,
                                                        const QStringList& aliases,
                                                        const QStringList& lastKey,
                                                        const QString& limitedSql) {
        // The last key may have one or two name parts. A three-part key, an expression key, a
        // comma join, or a subquery anywhere in FROM gives nothing.
        if (!hasFrom || from.commaJoins > 0 || from.hasSubquery || from.tables.empty() ||
            lastKey.isEmpty() || lastKey.size() > 2)
            return std::nullopt;
        const TableRef& first = from.tables.front();
        // An unqualified key may name a result column of the same name instead.
        const bool lastKeyOfFirst =
            lastKey.size() == 1
                ? from.tables.size() == 1 && !aliases.contains(lastKey.back(), Qt::CaseInsensitive)
                : first.qualifier().compare(lastKey.front(), Qt::CaseInsensitive) == 0;
        // An unqualified key counts as a column of the first table only when FROM has one table
        // and no result column is aliased with that name. A qualified key must name the first
        // table's qualifier.
        if (!lastKeyOfFirst)
            return std::nullopt;
        // sql is the query limited plainly to n rows. keyColumns pairs each table name with a
        // column: the last key for the first table, then the matched column of each join.
        TopWithoutTies result;
        result.sql = limitedSql;
        result.keyColumns.push_back({first.name, lastKey.back()});
        // Any RIGHT join, nested join or join without a column-to-column equality gives nothing.
        for (const JoinStep& join : from.joins) {
            if (join.type == QLatin1String("RIGHT") || join.table < 0 ||
                join.matchedColumn.isEmpty())
                return std::nullopt;
            result.keyColumns.push_back({from.tables[size_t(join.table)].name, join.matchedColumn});
        }
        return result;
    }

    QString parseTableReference(FromClause& from) {
        // Each parenthesis level in FROM counts toward kMaxNesting, including the recursion
        // through nested join chains.
        Nested nested(nesting_);
        const QString fromError = QStringLiteral("Syntax error in FROM clause.");
        if (acceptSymbol("(")) {
            // A subquery in FROM adds no TableRef and only sets hasSubquery. Its alias is
            // optional.
            if (peek().isWord("SELECT")) {
                QString sql = QLatin1Char('(') + parseSelect(false, true).sql + QLatin1Char(')');
                expectSymbol(")", fromError);
                from.hasSubquery = true;
                const QString alias = parseOptionalAlias();
                if (!alias.isEmpty())
                    sql += QLatin1String(" AS ") + quoteSqlName(alias);
                return sql;
            }
            // A parenthesized join chain adds its tables and joins to the same FromClause as the
            // outer chain.
            const QString inner = parseJoinChain(from);
            expectSymbol(")", fromError);
            return QLatin1Char('(') + inner + QLatin1Char(')');
        }
        TableRef table;
        table.name = parseName(fromError);
        table.alias = parseOptionalAlias();
        table.sql = quoteSqlName(table.name);
        if (!table.alias.isEmpty())
            table.sql += QLatin1String(" AS ") + quoteSqlName(table.alias);
        from.tables.push_back(table);
        return table.sql;
    }

    // Without AS, any following name token is an alias: FROM Orders o. Reserved words such as
    // WHERE, INNER, LEFT and ON are not name tokens, so they end the reference.
    QString parseOptionalAlias() {
        if (acceptWord("AS"))
            return parseName(QStringLiteral("Syntax error in FROM clause."));
        if (isNameToken(peek()))
            return next().text;
        return QString();
    }

    // ---- INSERT, UPDATE, DELETE ----

    void parseInsert(TranslatedSql& out) {
        const QString error = QStringLiteral("Syntax error in INSERT INTO statement.");
        next();  // INSERT
        expectWord("INTO", error);
        out.kind = StatementKind::Insert;
        out.table = parseName(error);
        QString sql = QLatin1String("INSERT INTO ") + quoteSqlName(out.table);
        QStringList columns;
        // Column names drop any qualifier through parseColumnName and are kept raw for
        // storedValue.
        if (acceptSymbol("(")) {
            QStringList quoted;
            do {
                columns.append(parseColumnName(error));
                quoted.append(quoteSqlName(columns.back()));
            } while (acceptSymbol(","));
            expectSymbol(")", error);
            sql += QLatin1String(" (") + quoted.join(QLatin1String(", ")) + QLatin1Char(')');
        }
        auto stored = [&](const QString& valueSql, int index) {
            return storedValue(valueSql, out.table, columns, index);
        };
        if (acceptWord("VALUES")) {
            expectSymbol("(", error);
            QStringList values;
            do {
                // Example: INSERT INTO T (A, B) VALUES (1, 'x') gives VALUES (jet_store(1, 'T',
                // 'A'), jet_store('x', 'T', 'B')). The values are written with value() and never
                // bound.
                values.append(stored(value(*parseExpressionClause()), int(values.size())));
            } while (acceptSymbol(","));
            expectSymbol(")", error);
            sql += QLatin1String(" VALUES (") + values.join(QLatin1String(", ")) + QLatin1Char(')');
        } else if (peek().isWord("SELECT")) {
            const SelectResult select = parseSelect(false, true);
            // When the SELECT's column count is known, insertSelectSql writes the whole statement
            // now.
            if (select.columnCount < 0) {
                // "*" hides how many columns the rows have: the statement is finished when it
                // runs, once the SELECT is prepared and its columns are counted.
                out.insertSelect = select.sql;
                out.insertColumns = columns;
                sql.clear();
            } else {
                sql = insertSelectSql(out.table, columns, select.sql, select.columnCount);
            }
        } else {
            fail(error);
        }
        out.sql = sql;
    }

    // The table part is a single join chain without commas. The assignments are collected first,
    // because the target table is known only after they are read.
    void parseUpdate(TranslatedSql& out) {
        const QString error = QStringLiteral("Syntax error in UPDATE statement.");
        next();  // UPDATE
        FromClause from;
        from.sql = parseJoinChain(from);
        expectWord("SET", error);
        struct Assignment {
            QString qualifier;
            QString column;
            QString value;
        };
        std::vector<Assignment> assignments;
        do {
            Assignment a;
            QStringList names;
            // "a.b.c = v" keeps c as the column and b as the qualifier; a is dropped.
            names.append(parseName(error));
            while (acceptSymbol(".") || acceptSymbol("!"))
                names.append(parseName(error));
            a.column = names.takeLast();
            if (!names.isEmpty())
                a.qualifier = names.takeLast();
            expectSymbol("=", error);
            a.value = value(*parseExpressionClause());
            assignments.push_back(a);
        } while (acceptSymbol(","));
        QString where;
        if (acceptWord("WHERE"))
            where = clauseCondition(*parseExpressionClause());
        // Unreachable in practice when parseJoinChain returned, since a bare chain always adds a
        // table unless it starts with a subquery.
        if (from.tables.empty())
            fail(error);

        // The table written: the one the assignments name, else the first.
        const TableRef* target = &from.tables.front();
        // With a qualified first assignment, the target is that table; otherwise it is the first
        // table of the chain.
        if (!assignments.front().qualifier.isEmpty()) {
            target = from.find(assignments.front().qualifier);
            if (!target)
                fail(error);
        }
        QStringList sets;
        for (const Assignment& a : assignments) {
            // Unqualified assignments always go to the target. A qualified one naming another
            // table is an error.
            if (!a.qualifier.isEmpty() && from.find(a.qualifier) != target) {
                fail(QStringLiteral(
                    "An UPDATE statement can change the columns of one table only."));
            }
            sets.append(quoteSqlName(a.column) + QLatin1String(" = ") +
                        storedValue(a.value, target->name, sqlString(a.column)));
        }
        out.kind = StatementKind::Update;
        out.table = target->name;
        QString sql = QLatin1String("UPDATE ") + target->sql + QLatin1String(" SET ") +
                      sets.join(QLatin1String(", "));
        QStringList conditions;
        // Example: UPDATE a INNER JOIN b ON a.id = b.aid SET a.x = b.y becomes UPDATE "a" SET "x"
        // = jet_store("b"."y", 'a', 'x') FROM "b" WHERE ("a"."id" = "b"."aid"). The join's tables
        // and ON conditions are used, but not the join text itself.
        if (from.joined()) {
            // UPDATE a INNER JOIN b ON ... SET ...: the other tables join through FROM.
            for (const QString& type : from.joinTypes) {
                if (type != QLatin1String("INNER")) {
                    fail(QStringLiteral("Only INNER JOIN is supported in an UPDATE statement."));
                }
            }
            // The target table keeps its alias in the UPDATE part. Every other table, with its
            // alias, is listed after FROM.
            QStringList others;
            for (const TableRef& t : from.tables) {
                if (&t != target)
                    others.append(t.sql);
            }
            sql += QLatin1String(" FROM ") + others.join(QLatin1String(", "));
            // All ON conditions are joined with AND, together with the WHERE condition.
            conditions = from.onConditions;
        }
        if (!where.isEmpty())
            conditions.append(where);
        if (!conditions.isEmpty())
            sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
        out.sql = sql;
    }

    // Accepts DELETE FROM t, DELETE * FROM t and DELETE t.* FROM ... with a single-table or joined
    // FROM.
    void parseDelete(TranslatedSql& out) {
        const QString error = QStringLiteral("Syntax error in DELETE statement.");
        next();  // DELETE
        QString target;
        // A named target must be followed by ".*" or "!*". The target matters only when FROM is
        // joined.
        if (!acceptSymbol("*") && !peek().isWord("FROM")) {
            target = parseName(error);
            if (!(acceptSymbol(".") || acceptSymbol("!")) || !acceptSymbol("*"))
                fail(error);
        }
        expectWord("FROM", error);
        FromClause from;
        parseFromList(from);
        QString where;
        if (acceptWord("WHERE"))
            where = QLatin1String(" WHERE ") + clauseCondition(*parseExpressionClause());
        if (from.tables.empty())
            fail(error);
        out.kind = StatementKind::Delete;
        // The single-table case deletes directly and ignores any named target.
        if (!from.joined()) {
            out.table = from.tables.front().name;
            out.sql = QLatin1String("DELETE FROM ") + from.tables.front().sql + where;
            return;
        }
        // DELETE t.* FROM t LEFT JOIN u ...: the rows of t that the join selects.
        if (target.isEmpty()) {
            fail(QStringLiteral("Specify the table containing the records you want to delete."));
        }
        const TableRef* table = from.find(target);
        if (!table)
            fail(QStringLiteral("Could not delete from specified tables."));
        out.table = table->name;
        // Example: DELETE o.* FROM Orders AS o LEFT JOIN c ON ... WHERE ... gives DELETE FROM
        // "Orders" WHERE rowid IN (SELECT "o".rowid FROM <the whole FROM> WHERE ...).
        out.sql = QLatin1String("DELETE FROM ") + quoteSqlName(table->name) +
                  QLatin1String(" WHERE rowid IN (SELECT ") + quoteSqlName(table->qualifier()) +
                  QLatin1String(".rowid FROM ") + from.sql + where + QLatin1Char(')');
    }

    // ---- DDL ----

    void parseCreate(TranslatedSql& out) {
        next();  // CREATE
        if (acceptWord("TABLE")) {
            parseCreateTable(out);
            return;
        }
        // UNIQUE must be followed by INDEX, so CREATE UNIQUE TABLE is an error.
        const bool unique = acceptWord("UNIQUE");
        if (acceptWord("INDEX")) {
            parseCreateIndex(out, unique);
            return;
        }
        fail(QStringLiteral("Syntax error in CREATE statement."));
    }

    void parseCreateTable(TranslatedSql& out) {
        const QString error = QStringLiteral("Syntax error in CREATE TABLE statement.");
        out.kind = StatementKind::CreateTable;
        out.table = parseName(error);
        expectSymbol("(", error);
        std::vector<ColumnDef> columns;
        struct TableConstraint {
            QString name;
            QString kind;  // PRIMARY KEY, UNIQUE, FOREIGN KEY
            QStringList columns;
            QString references;
        };
        std::vector<TableConstraint> constraints;
        // Column definitions and table constraints may be mixed in any order. A table constraint
        // starts with CONSTRAINT, PRIMARY, UNIQUE or FOREIGN.
        do {
            if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") ||
                peek().isWord("UNIQUE") || peek().isWord("FOREIGN")) {
                TableConstraint constraint;
                if (acceptWord("CONSTRAINT"))
                    constraint.name = parseName(error);
                if (acceptWord("PRIMARY")) {
                    expectWord("KEY", error);
                    constraint.kind = QStringLiteral("PRIMARY KEY");
                } else if (acceptWord("UNIQUE")) {
                    constraint.kind = QStringLiteral("UNIQUE");
                } else if (acceptWord("FOREIGN")) {
                    expectWord("KEY", error);
                    constraint.kind = QStringLiteral("FOREIGN KEY");
                } else {
                    fail(error);
                }
                // The constraint's column names come back already quoted, which the comparison
                // with the AutoNumber column relies on.
                constraint.columns = parseNameList(error);
                if (constraint.kind == QLatin1String("FOREIGN KEY")) {
                    expectWord("REFERENCES", error);
                    constraint.references = parseReferences(error);
                }
                constraints.push_back(constraint);
            } else {
                columns.push_back(parseColumnDefinition());
            }
        } while (acceptSymbol(","));
        expectSymbol(")", error);

        // SQLite allows one primary key; an AutoNumber column is it, and another primary key
        // becomes a unique constraint.
        const ColumnDef* counter = nullptr;
        // A second AutoNumber column is an error. counter points into columns, which is not
        // changed after this loop.
        for (const ColumnDef& column : columns) {
            if (column.type.autoIncrement) {
                if (counter)
                    fail(QStringLiteral("A table can have only one AutoNumber field."));
                counter = &column;
            }
        }
        QStringList parts;
        for (const ColumnDef& column : columns) {
            QString sql = quoteSqlName(column.name) + QLatin1Char(' ') + column.type.declaration;
            // The AutoNumber column's own declaration gets no key text here. Another column marked
            // PRIMARY KEY becomes UNIQUE when the table has an AutoNumber column.
            if (column.primaryKey && !column.type.autoIncrement) {
                if (!column.constraintName.isEmpty()) {
                    sql += QLatin1String(" CONSTRAINT ") + quoteSqlName(column.constraintName);
                }
                // Example: CREATE TABLE T (Id COUNTER, Code TEXT(10) PRIMARY KEY) writes Code's
                // key as UNIQUE, but keeps it PRIMARY KEY when the table has no AutoNumber column.
                sql += QLatin1String(counter ? " UNIQUE" : " PRIMARY KEY");
            } else if (column.unique && !column.type.autoIncrement) {
                if (!column.constraintName.isEmpty()) {
                    sql += QLatin1String(" CONSTRAINT ") + quoteSqlName(column.constraintName);
                }
                sql += QLatin1String(" UNIQUE");
            }
            if (!column.constraints.isEmpty())
                sql += QLatin1Char(' ') + column.constraints.join(QLatin1Char(' '));
            parts.append(sql);
        }
        for (const TableConstraint& constraint : constraints) {
            QString kind = constraint.kind;
            // A table PRIMARY KEY on exactly the AutoNumber column is dropped, and any other one
            // becomes UNIQUE. The comparison ignores case and uses quoted names on both sides.
            if (kind == QLatin1String("PRIMARY KEY") && counter) {
                if (constraint.columns.size() == 1 &&
                    constraint.columns.front().compare(quoteSqlName(counter->name),
                                                       Qt::CaseInsensitive) == 0) {
                    continue;  // the AutoNumber column is the key already
                }
                kind = QStringLiteral("UNIQUE");
            }
            QString sql;
            if (!constraint.name.isEmpty())
                sql =
                    QLatin1String("CONSTRAINT ") + quoteSqlName(constraint.name) + QLatin1Char(' ');
            sql += kind + QLatin1String(" (") + constraint.columns.join(QLatin1String(", ")) +
                   QLatin1Char(')');
            if (!constraint.references.isEmpty())
                sql += QLatin1Char(' ') + constraint.references;
            parts.append(sql);
        }
        out.sql = QLatin1String("CREATE TABLE ") + quoteSqlName(out.table) + QLatin1String(" (") +
                  parts.join(QLatin1String(", ")) + QLatin1Char(')');
    }

    // ( name, name, ... ) as quoted SQLite names.
    QStringList parseNameList(const QString& error) {
        // Each name is quoted for SQLite as it is read; at least one name is required.
        expectSymbol("(", error);
        QStringList names;
        do {
            names.append(quoteSqlName(parseName(error)));
        } while (acceptSymbol(","));
        expectSymbol(")", error);
        return names;
    }

    // REFERENCES table [(columns)] followed by any number of ON UPDATE or ON DELETE actions. NO
    // ACTION is accepted but not written, since it is SQLite's default.
    QString parseReferences(const QString& error) {
        QString sql = QLatin1String("REFERENCES ") + quoteSqlName(parseName(error));
        if (peek().isSymbol("("))
            sql += QLatin1String(" (") + parseNameList(error).join(QLatin1String(", ")) +
                   QLatin1Char(')');
        while (acceptWord("ON")) {
            QString action;
            if (acceptWord("UPDATE")) {
                action = QStringLiteral("ON UPDATE");
            } else if (acceptWord("DELETE")) {
                action = QStringLiteral("ON DELETE");
            } else {
                fail(error);
            }
            if (acceptWord("CASCADE")) {
                sql += QLatin1Char(' ') + action + QLatin1String(" CASCADE");
            } else if (acceptWord("SET")) {
                expectWord("NULL", error);
                sql += QLatin1Char(' ') + action + QLatin1String(" SET NULL");
            } else if (acceptWord("NO")) {
                expectWord("ACTION", error);
            } else {
                fail(error);
            }
        }
        return sql;
    }

    ColumnDef parseColumnDefinition() {
        const QString error = QStringLiteral("Syntax error in field definition.");
        ColumnDef column;
        column.name = parseName(error);
        // The type must be a bare Word; a bracketed or quoted type name is an error.
        if (peek().kind != JetTokenKind::Word)
            fail(error);
        const QString typeName = next().text;
        std::optional<int> size;
        if (acceptSymbol("(")) {
            bool ok = false;
            // A size must be a Number token that reads as an int, as in TEXT(50); TEXT(x) or
            // TEXT(2.5) fails.
            size = peek().kind == JetTokenKind::Number ? next().text.toInt(&ok) : 0;
            if (!ok)
                fail(error);
            expectSymbol(")", error);
        }
        // jetColumnType decides which type names and sizes are known. Anything it rejects is a
        // syntax error.
        const std::optional<JetColumnType> type = jetColumnType(typeName, size);
        if (!type)
            fail(error);
        column.type = *type;
        // Column options may come in any order and may repeat. The loop stops at the first token
        // that is none of them, usually "," or ")".
        for (;;) {
            if (acceptWord("NOT")) {
                expectWord("NULL", error);
                column.constraints.append(QStringLiteral("NOT NULL"));
            } else if (acceptWord("NULL")) {
                // the default
            } else if (acceptWord("DEFAULT")) {
                column.constraints.append(QLatin1String("DEFAULT ") + defaultValue());
            } else if (acceptWord("WITH")) {
                // WITH COMPRESSION keeps Unicode text compressed in Jet; nothing to do here.
                if (!acceptWord("COMPRESSION") && !acceptWord("COMP"))
                    fail(error);
            } else if (acceptWord("CONSTRAINT")) {
                // A named constraint must be PRIMARY KEY, UNIQUE or REFERENCES. The name is
                // written only for PRIMARY KEY and UNIQUE.
                column.constraintName = parseName(error);
                if (!parseKeyConstraint(column))
                    fail(error);
            } else if (parseKeyConstraint(column)) {
                // PRIMARY KEY, UNIQUE or REFERENCES without a name
            } else {
                break;
            }
        }
        return column;
    }

    // Consumes nothing and returns false when no key or reference follows, so the loop above can
    // fall through to its end.
    bool parseKeyConstraint(ColumnDef& column) {
        const QString error = QStringLiteral("Syntax error in field definition.");
        if (acceptWord("PRIMARY")) {
            expectWord("KEY", error);
            column.primaryKey = true;
        } else if (acceptWord("UNIQUE")) {
            column.unique = true;
        } else if (acceptWord("REFERENCES")) {
            column.constraints.append(parseReferences(error));
        } else {
            return false;
        }
        return true;
    }

    // A DEFAULT: literals stand as they are, other expressions in parentheses.
    QString defaultValue() {
        // Parsed with parseConcat, not as a full expression, so a following NOT NULL is not read
        // as part of the default: DEFAULT 0 NOT NULL stops after 0.
        NodePtr node = parseConcat();
        if (node->kind == NodeKind::Literal)
            return node->text;
        // A negative number stays a literal: DEFAULT -5 gives DEFAULT -5, not (- 5) in
        // parentheses.
        if (node->kind == NodeKind::Negate && node->children[0]->kind == NodeKind::Literal &&
            node->children[0]->numericLiteral) {
            return QLatin1Char('-') + node->children[0]->text;
        }
        // Any other expression is parenthesized, as SQLite requires for DEFAULT expressions.
        return QLatin1Char('(') + value(*node) + QLatin1Char(')');
    }

    // Reads CREATE [UNIQUE] INDEX name ON table (columns [ASC|DESC], ...) [WITH PRIMARY | DISALLOW
    // NULL | IGNORE NULL] [WHERE condition].
    void parseCreateIndex(TranslatedSql& out, bool unique) {
        const QString error = QStringLiteral("Syntax error in CREATE INDEX statement.");
        const QString index = parseName(error);
        expectWord("ON", error);
        out.kind = StatementKind::CreateIndex;
        out.table = parseName(error);
        expectSymbol("(", error);
        QStringList columns;
        QStringList notNull;
        PrimaryIndex key;
        key.name = index;
        // key collects the raw field names and their directions for WITH PRIMARY. notNull collects
        // the conditions for IGNORE NULL.
        do {
            key.fields.append(parseName(error));
            const QString column = quoteSqlName(key.fields.back());
            notNull.append(column + QLatin1String(" IS NOT NULL"));
            key.descending.append(acceptWord("DESC"));
            if (key.descending.back()) {
                columns.append(column + QLatin1String(" DESC"));
            } else {
                acceptWord("ASC");
                columns.append(column);
            }
        } while (acceptSymbol(","));
        expectSymbol(")", error);
        QString where;
        if (acceptWord("WITH")) {
            // WITH PRIMARY makes the index unique and reports its key to the caller through
            // out.primaryIndex.
            if (acceptWord("PRIMARY")) {
                unique = true;
                out.primaryIndex = key;
            } else if (acceptWord("DISALLOW")) {
                // DISALLOW NULL is accepted and leaves the SQL unchanged.
                expectWord("NULL", error);
            } else if (acceptWord("IGNORE")) {
                // IGNORE NULL makes a partial index: (A, B) gives WHERE "A" IS NOT NULL AND "B" IS
                // NOT NULL. An extra WHERE is then not read.
                expectWord("NULL", error);
                where = QLatin1String(" WHERE ") + notNull.join(QLatin1String(" AND "));
            } else {
                fail(error);
            }
        }
        // A condition makes a partial index (an extension of ours: the overlap index of the
        // appointments holds only the few long rows).
        if (where.isEmpty() && acceptWord("WHERE"))
            where = QLatin1String(" WHERE ") + condition(*parseExpressionClause());
        // The SQLite name is the table name and the index name joined by ".", so two tables may
        // each have an index of the same Jet name. The WHERE condition was written with binding
        // off, so its literals stay in the index text.
        out.sql = QLatin1String(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                  quoteSqlName(sqliteIndexName(out.table, index)) + QLatin1String(" ON ") +
                  quoteSqlName(out.table) + QLatin1String(" (") +
                  columns.join(QLatin1String(", ")) + QLatin1Char(')') + where;
    }

    void parseDrop(TranslatedSql& out) {
        const QString error = QStringLiteral("Syntax error in DROP TABLE or DROP INDEX.");
        next();  // DROP
        if (acceptWord("TABLE")) {
            out.kind = StatementKind::DropTable;
            out.table = parseName(error);
            out.sql = QLatin1String("DROP TABLE ") + quoteSqlName(out.table);
        } else if (acceptWord("INDEX")) {
            // DROP INDEX requires ON table, because the SQLite index name is built from both
            // names.
            const QString index = parseName(error);
            expectWord("ON", error);
            out.kind = StatementKind::DropIndex;
            out.table = parseName(error);
            out.sql =
                QLatin1String("DROP INDEX ") + quoteSqlName(sqliteIndexName(out.table, index));
        } else {
            fail(error);
        }
    }

    void parseAlter(TranslatedSql& out) {
        const QString error = QStringLiteral("Syntax error in ALTER TABLE statement.");
        next();  // ALTER
        expectWord("TABLE", error);
        out.kind = StatementKind::AlterTable;
        out.table = parseName(error);
        const QString head = QLatin1String("ALTER TABLE ") + quoteSqlName(out.table);
        // ADD takes a plain column only. Keys, UNIQUE and AutoNumber are refused, as are table
        // constraints.
        if (acceptWord("ADD")) {
            if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") ||
                peek().isWord("UNIQUE")) {
                fail(QStringLiteral(
                    "ALTER TABLE ... ADD CONSTRAINT is not supported; use CREATE INDEX."));
            }
            acceptWord("COLUMN");
            const ColumnDef column = parseColumnDefinition();
            if (column.primaryKey || column.unique || column.type.autoIncrement) {
                fail(QStringLiteral(
                    "A key or AutoNumber field cannot be added to an existing table."));
            }
            QString sql = head + QLatin1String(" ADD COLUMN ") + quoteSqlName(column.name) +
                          QLatin1Char(' ') + column.type.declaration;
            if (!column.constraints.isEmpty())
                sql += QLatin1Char(' ') + column.constraints.join(QLatin1Char(' '));
            out.sql = sql;
        } else if (acceptWord("DROP")) {
            if (peek().isWord("CONSTRAINT")) {
                fail(QStringLiteral(
                    "ALTER TABLE ... DROP CONSTRAINT is not supported; use DROP INDEX."));
            }
            acceptWord("COLUMN");
            out.sql = head + QLatin1String(" DROP COLUMN ") + quoteSqlName(parseName(error));
        } else {
            fail(QStringLiteral("ALTER TABLE supports ADD [COLUMN] and DROP [COLUMN] only."));
        }
    }

    // The statement text is kept only for the error messages of failExpression.
    const QString statement_;
    const std::vector<JetToken> tokens_;
    // The index into tokens_ of the current token, never past the last one.
    size_t pos_ = 0;
    // Start of the current clause in the statement text, set by parseExpressionClause.
    int expressionStart_ = 0;
    // The number of "?" marks numbered so far; the next one becomes ?(parameterCount_ + 1).
    int parameterCount_ = 0;
    // The current depth of Nested guards, limited by kMaxNesting.
    int nesting_ = 0;
    bool dependsOnToday_ = false;
    const bool bindLiterals_;
    bool bindingHere_ = false;  // writing a clause whose literals are bound
    int givenParameters_ = 0;   // the "?" of the Jet text
    // The token indexes of the literals written as parameters, in parameter order.
    std::vector<int> boundLiterals_;
};

}  // namespace

// The columns are taken by position through a CTE with the names c0, c1, ..., so the SELECT's own
// column names do not matter. Example: table T, columns (A, B) and two columns give INSERT INTO
// "T" ("A", "B") WITH jet_rows(c0, c1) AS (<select>) SELECT jet_store(c0, 'T', 'A'), jet_store(c1,
// 'T', 'B') FROM jet_rows.
QString insertSelectSql(const QString& table, const QStringList& columns, const QString& select,
                        int columnCount) {
    QString sql = QLatin1String("INSERT INTO ") + quoteSqlName(table);
    if (!columns.isEmpty()) {
        QStringList quoted;
        for (const QString& column : columns)
            quoted.append(quoteSqlName(column));
        sql += QLatin1String(" (") + quoted.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    // The rows pass through jet_store column by column.
    QStringList names;
    // One jet_store call per column. Past the end of the column list, storedValue uses the
    // position number.
    QStringList values;
    for (int i = 0; i < columnCount; ++i) {
        names.append(QLatin1String("c") + QString::number(i));
        values.append(storedValue(names.back(), table, columns, i));
    }
    return sql + QLatin1String(" WITH jet_rows(") + names.join(QLatin1String(", ")) +
           QLatin1String(") AS (") + select + QLatin1String(") SELECT ") +
           values.join(QLatin1String(", ")) + QLatin1String(" FROM jet_rows");
}

// Doubles inner double quotes and wraps the name: a"b becomes "a""b". An empty name becomes "".
QString quoteSqlName(const QString& name) {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Not quoted here; callers pass the result to quoteSqlName. Example: table Orders and index PK
// give Orders.PK, written as "Orders.PK".
QString sqliteIndexName(const QString& table, const QString& index) {
    return table + QLatin1Char('.') + index;
}

// Tokenizes the statement itself and keeps all literals in the text.
JetParseResult parseJetStatement(const QString& statement) {
    return Parser(statement, tokenizeJetSql(statement), false).run();
}

// The tokens come from the caller. The first Parser gets a copy, so they are still there for the
// second parse.
JetParseResult parseJetStatementBindingLiterals(const QString& statement,
                                                std::vector<JetToken> tokens) {
    // Parsed with binding on. Only literals compared with columns in WHERE, ON and HAVING clauses
    // can become parameters.
    Parser parser(statement, tokens, true);
    JetParseResult result = parser.run();
    // Only reads and row writes take parameters everywhere; other statements keep their
    // literals.
    const StatementKind kind = result.translated.kind;
    // A statement that bound nothing is returned as it is, whatever its kind. SELECT INTO and DDL
    // statements that did bind are parsed again without binding, so their SQL holds the literals
    // themselves.
    if (!result.boundLiterals.empty() && kind != StatementKind::Select &&
        kind != StatementKind::Insert && kind != StatementKind::Update &&
        kind != StatementKind::Delete)
        return Parser(statement, std::move(tokens), false).run();
    return result;
}

}  // namespace db
