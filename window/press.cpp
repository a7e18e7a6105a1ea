#include "press.h"

#include "layout.h"
#include "torvane.h"

std::string_view PressCommand1(Torvane &form, std::int16_t index) noexcept
{
    try {
        form.Command1_Click(index);
    } catch (const OverflowError &) {
        return layout::OverflowMessage;
    } catch (...) {
        return layout::UnexpectedErrorMessage;
    }
    return {};
}
