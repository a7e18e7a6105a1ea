#pragma once

#include <cstdint>
#include <string_view>

class Torvane;

// Presses Command1(index) of the form and gives the message the window must show for its
// failure, or an empty text when it had none. Every front end presses through here: nothing the
// form throws may reach a toolkit's event loop. The overflow arises before the form has changed
// anything; after any other failure the window keeps what the form wrote before it.
std::string_view PressCommand1(Torvane &form, std::int16_t index) noexcept;
