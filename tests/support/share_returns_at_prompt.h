#pragma once

#include "support/prompt_script.h"
#include "support/simulated_share.h"

// Answers the program's prompts as PromptScript does, and the simulated share answers again
// as soon as a prompt is shown: a network that comes back while the user reads the box, so
// that what the window does after the box reaches the file.
class ShareReturnsAtPrompt : public PromptScript {
  public:
    explicit ShareReturnsAtPrompt(SimulatedShare& share) : share_(share) {}

    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        share_.fail(SimulatedShare::Fail::Off);
        return PromptScript::show(request);
    }

  private:
    SimulatedShare& share_;
};
