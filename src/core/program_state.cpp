/*
 * Defines the shared program state with its start values, and resetProgramState puts each one back
 * to exactly those values.
 */
#include "core/program_state.h"

namespace core {

bool gIgnoreEvents = false;
bool gGridBusy = false;
bool gMainWindowLoaded = false;
bool gMainWindowActive = false;
bool gSessionEnding = false;

vb::OleDate gCurrentDate = 0;
qint32 gSelectedPatId = 0;
// -1, not 0, means no appointment, and the reset restores -1 as well.
qint32 gSelectedTerminId = -1;
bool gTerminWindowActive = false;

QString gAppPath;
QString gWindowsUser;
qint32 gStationId = 0;

bool gHasStatProgram = false;
bool gHasSmsProgram = false;
QString gInvoiceProgram;
QString gControlProgram;

void resetProgramState() {
    gIgnoreEvents = false;
    gGridBusy = false;
    gMainWindowLoaded = false;
    gMainWindowActive = false;
    gSessionEnding = false;
    gCurrentDate = 0;
    gSelectedPatId = 0;
    gSelectedTerminId = -1;
    gTerminWindowActive = false;
    gAppPath.clear();
    gWindowsUser.clear();
    gStationId = 0;
    gHasStatProgram = false;
    gHasSmsProgram = false;
    gInvoiceProgram.clear();
    gControlProgram.clear();
}

}  // namespace core
