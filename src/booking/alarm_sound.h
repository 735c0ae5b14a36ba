#pragma once

#include <QString>

// The sound or file of an alarm. The file is named in the shared database, so it is used
// only in a safe form: an audio file plays; a program starts only from the program folder,
// with its arguments as a list; a document opens only inside the documents folder and
// never when it is a program or script.
namespace booking {

// Plays the alarm sound `path`, or stops it with `stop`. A missing file (also an empty
// path or "[System]") gives the desktop's alert, for a stop request too. WAV, MP3 and WMA
// files (the extension compared in upper case) play or stop; any other file is opened
// with OpenFileWithApplication unless stop is set.
void PlayAlarmSound(const QString& path, bool stop);

// Opens `command`: a file, optionally followed by a blank and its arguments. When the whole
// text names an existing file it is opened whole. True when a program was started or a
// document handed to its application; false otherwise, without a message.
bool OpenFileWithApplication(const QString& command);

}  // namespace booking
