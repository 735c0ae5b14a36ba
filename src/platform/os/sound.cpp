/*
 * Routes each sound request through an installed SoundOutput when one is set, else through real
 * playback: one lazily created QMediaPlayer for files, the application beep for alerts.
 * setSoundOutput swaps the installed function and returns the old one.
 */
#include "platform/os/sound.h"

#include <QApplication>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <memory>

namespace os {

namespace {

SoundOutput& installed() {
    static SoundOutput output;
    return output;
}

// The one player of the program, created on first use.
QMediaPlayer& player() {
    static std::unique_ptr<QMediaPlayer> media;
    if (!media) {
        media = std::make_unique<QMediaPlayer>();
        // The audio output is parented to the player, so it is deleted along with it.
        media->setAudioOutput(new QAudioOutput(media.get()));
    }
    return *media;
}

bool realOutput(SoundAction action, const QString& path) {
    switch (action) {
        case SoundAction::PlayFile:
            player().stop();
            player().setSource(QUrl::fromLocalFile(path));
            // setSource can fail at once, and play() can fail too, so the error is checked after
            // each.
            if (player().error() != QMediaPlayer::NoError)
                return false;
            player().play();
            return player().error() == QMediaPlayer::NoError;
        case SoundAction::Stop:
            player().stop();
            return true;
        case SoundAction::Alert:
            QApplication::beep();
            return true;
    }
    // Reached only for a value outside the enum.
    return false;
}

bool output(SoundAction action, const QString& path = QString()) {
    // An empty installed function counts as unset, so real output is used.
    return installed() ? installed()(action, path) : realOutput(action, path);
}

}  // namespace

bool playSoundFile(const QString& path) {
    return output(SoundAction::PlayFile, path);
}

void stopSound() {
    output(SoundAction::Stop);
}

void playAlertSound() {
    output(SoundAction::Alert);
}

SoundOutput setSoundOutput(SoundOutput output) {
    SoundOutput previous = std::move(installed());
    installed() = std::move(output);
    return previous;
}

}  // namespace os
