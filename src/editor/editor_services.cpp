/*
 * Keeps the installed person window and the resource-editor opener in function-local statics, so
 * each exists from first use and both start empty. The setters replace them, the getters and
 * OpenResourceEditor read them, and resetEditorServices empties both.
 */
#include "editor/editor_services.h"

#include <utility>

namespace editor {

namespace {

PersonWindow*& installedPersonWindow() {
    static PersonWindow* window = nullptr;
    return window;
}

std::function<void(int)>& resourceEditor() {
    static std::function<void(int)> open;
    return open;
}

}  // namespace

void setPersonWindow(PersonWindow* window) {
    installedPersonWindow() = window;
}

PersonWindow* personWindow() {
    return installedPersonWindow();
}

void setResourceEditorOpener(std::function<void(int Res_id)> open) {
    resourceEditor() = std::move(open);
}

bool resourceEditorInstalled() {
    return static_cast<bool>(resourceEditor());
}

// Does nothing at all while no opener is installed.
void OpenResourceEditor(int Res_id) {
    if (resourceEditor()) {
        resourceEditor()(Res_id);
    }
}

void resetEditorServices() {
    installedPersonWindow() = nullptr;
    resourceEditor() = nullptr;
}

}  // namespace editor
