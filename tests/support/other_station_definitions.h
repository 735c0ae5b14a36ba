#pragma once

#include <QList>

#include "config/definition_save.h"
#include "platform/db/database.h"
#include "refdata/reference_loader.h"

// What another workstation does with the definitions in the tests of refused saves: it
// loads them through its own connection the way the program loads them, and saves its
// resources through the editors' save.
namespace test_support {

inline void loadDefinitions(db::Database& database) {
    refdata::LoadEnvironment environment;
    environment.openDatabase = [&database] { return &database; };
    environment.visiblePages = [] { return QString(); };
    refdata::FillResourceArrays(environment);
}

inline bool saveResources(db::Database& database, const QList<refdata::ResourceRec>& resources) {
    return config::saveResourceDefinitions(database, {resources,
                                                      refdata::gMethods,
                                                      {},
                                                      refdata::gReferenceModel.gResourcesStamp,
                                                      refdata::gReferenceModel.gMethodsStamp})
        .saved();
}

}  // namespace test_support
