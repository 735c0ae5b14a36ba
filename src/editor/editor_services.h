#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

#include "core/sql_condition.h"

// The windows of other subsystems that the appointment window opens (the person window and
// the resource and service editor). The program installs each once it exists; until then
// the window keeps the commands that use it disabled.
namespace editor {

class PersonWindow {
  public:
    virtual ~PersonWindow() = default;
    // Shows the person window: AdrId above 1 loads that person, 1 or below 0 starts an
    // empty new record, 0 loads nothing.
    virtual void ShowAdresse(qint32 AdrId) = 0;
    // Shows the person window listing the persons that meet the condition, the first one
    // selected and opened when ActivateListEntry; the number of persons listed.
    virtual int ShowSimilarRecordsX(const core::SqlCondition& Where, qint32 SelectAdressId,
                                    bool ActivateListEntry) = 0;
};

// The installed person window; nullptr removes it.
void setPersonWindow(PersonWindow* window);
PersonWindow* personWindow();

// Opens the resource and service editor with resource Res_id selected.
void setResourceEditorOpener(std::function<void(int Res_id)> open);
bool resourceEditorInstalled();
void OpenResourceEditor(int Res_id);

// Removes them all (tests).
void resetEditorServices();

}  // namespace editor
