#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The program's launchers on this user's desktop and in the session start (autostart)
// folder, as XDG desktop entry files. A launcher belongs to the program when its
// description (the key X-Vesk-Description) equals the program title exactly.
namespace settings {

// The folders of launchers, by the numbers the settings window uses for them.
enum SpecialFolder : int {
    kFolderDesktop = 0,
    kFolderPrograms = 2,  // the desktop's application menu
    kFolderStartup = 7,
};

// The path of a special folder without a trailing "/"; "" for another number or when
// the desktop gives none.
QString GetSpecialFolderPath(int csidl);
// Replaces the folders that GetSpecialFolderPath gives (tests); nullptr restores them.
void setSpecialFolderResolver(std::function<QString(int)> resolver);

// The launcher's file name for a caption: the caption with ".desktop" appended unless it
// ends so already, "/" replaced so that the name stays in its folder.
QString ShortcutFileName(const QString& caption);

// The full text of a launcher that runs target with arguments in workingDir.
QString ShortcutText(const QString& name, const QString& target, const QStringList& arguments,
                     const QString& description, const QString& workingDir);

// Creates or replaces the launcher sLinkCaption in folder CsIdl. The file is written
// under a temporary name and renamed over an existing one, so a failed write leaves the
// old launcher whole. A failure is shown in one box titled "Error while creating a link";
// true when the launcher was written.
bool CreateShortcut(int CsIdl, const QString& sLinkCaption, const QString& sTargetFile,
                    const QStringList& sArguments, const QString& sDescription,
                    const QString& sWorkingDir);

// For each launcher in folder CsIdl whose description equals sLinkDescription (case
// matters): Mode 1 removes it after asking (text 1811, one question per file); another
// Mode points it at sTargetFile, sArguments and sWorkingDir, each only when given.
// Failures are shown once, in a box titled "Error while editing a link".
void ModifyShortcut(int CsIdl, const QString& sLinkDescription, int Mode,
                    const QString& sTargetFile, const QStringList& sArguments,
                    const QString& sWorkingDir);

// Points every launcher in folder CsIdl whose description equals sLinkDescription (case
// matters) and whose command runs the program file `from` at program, with arguments and the
// working folder workingDir, asking nothing; its other keys stay. "" when each was written (or
// none was there), else the failure, to be told by the caller.
QString RepointLaunchers(int CsIdl, const QString& sLinkDescription, const QString& from,
                         const QString& program, const QStringList& arguments,
                         const QString& workingDir);

// The key that carries a launcher's description.
inline constexpr const char* kDescriptionKey = "X-Vesk-Description";

}  // namespace settings
