#pragma once

#include <QString>
#include <functional>

// Sounds of the program: audio files played in the background and the desktop's alert.
// One sound plays at a time; a new one stops the one before.
namespace os {

// What is asked of the sound output.
enum class SoundAction {
    PlayFile,  // play the file from its start, stopping the sound before
    Stop,      // stop the playing sound
    Alert,     // the desktop's alert sound
};

// Plays the audio file in the background; false when it can't be played (no message).
bool playSoundFile(const QString& path);
// Stops the sound that plays.
void stopSound();
// The desktop's alert sound.
void playAlertSound();

// Replaces the sound output (tests record the requests instead); an empty function
// restores the real output. Gives the previous one.
using SoundOutput = std::function<bool(SoundAction action, const QString& path)>;
SoundOutput setSoundOutput(SoundOutput output);

}  // namespace os
