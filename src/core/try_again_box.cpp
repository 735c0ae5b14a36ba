/*
 * Shows a critical retry/cancel box that carries texts 3900 and 3901 as the button captions, and
 * gives true only for the retry answer.
 */
#include "core/try_again_box.h"

#include "core/texts.h"
#include "platform/ui/prompts.h"

namespace core {

bool AskTryAgainOrQuit(const QString& text, const QString& title) {
    return ui::MsgBox(text, ui::vbRetryCancel | ui::vbCritical, title,
                      {LoadText(3900), LoadText(3901)}) == ui::vbRetry;
}

}  // namespace core
