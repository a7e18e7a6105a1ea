/*
 * Runs a button press and turns whatever it throws into a message, telling overflow apart from
 * other failures.
 */
#include "press.h"

#include "rules.h"
#include "torvane.h"

std::string_view PressCommand1(Torvane &form, std::int16_t index) noexcept
{
    try {
        form.Command1_Click(index);
    } catch (const OverflowError &) {
        return rules::OverflowMessage;
    } catch (...) {
        return rules::UnexpectedErrorMessage;
    }
    return {};
}
