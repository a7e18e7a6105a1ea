// The documents a user reads name the window's buttons and menu items as the window shows them,
// so that renaming one in the layout table fails here until every document follows.
#include "copying.h"
#include "layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class Quoting { Guillemets, LowHighQuotes, ManBold };

std::string Around(std::string_view before, std::string_view text, std::string_view after)
{
    std::string joined;
    joined.append(before).append(text).append(after);
    return joined;
}

// Where a document names a window text, as it writes it there.
std::vector<std::string> Forms(Quoting quoting, std::string_view text)
{
    switch (quoting) {
    case Quoting::Guillemets:
        return {Around("«", text, "»")};
    case Quoting::LowHighQuotes:
        return {Around("„", text, "“")};
    case Quoting::ManBold:
        // .B takes a text of several words only in quotes; .BR joins the next word unbolded.
        if (text.find(' ') != std::string_view::npos)
            return {Around("\n.B \"", text, "\"\n")};
        return {Around("\n.B ", text, "\n"), Around("\n.BR ", text, " ")};
    }
    return {};
}

bool Mentions(const std::string &document, Quoting quoting, std::string_view text)
{
    for (const std::string &form : Forms(quoting, text))
        if (document.find(form) != std::string::npos)
            return true;
    return false;
}

// With a line break before it, so that a man page's first macro starts a line as every other.
std::string Read(std::string_view path)
{
    std::ifstream file(Around(TORVANE_SOURCE_DIR, "/", path), std::ios::binary);
    std::ostringstream text;
    text << '\n' << file.rdbuf();
    return text.str();
}

std::vector<std::string_view> ButtonTexts()
{
    std::vector<std::string_view> texts;
    for (const layout::Control &control : layout::Controls)
        if (control.kind == layout::Kind::PushButton)
            texts.push_back(control.text);
    return texts;
}

std::vector<std::string_view> MenuTexts()
{
    std::vector<std::string_view> texts;
    for (const copying::MenuItem &item : copying::Menu)
        texts.push_back(item.text);
    return texts;
}

TEST(DocumentsTest, NameTheButtonsAndMenuItemsAsTheWindowShowsThem)
{
    const std::vector<std::string_view> buttons = ButtonTexts();
    const std::vector<std::string_view> menu = MenuTexts();
    ASSERT_EQ(buttons.size(), layout::ButtonCount);
    std::vector<std::string_view> both = buttons;
    both.insert(both.end(), menu.begin(), menu.end());

    static const struct {
        const char *path;
        Quoting quoting;
        const std::vector<std::string_view> &texts;
    } cases[] = {
        {"README.md", Quoting::Guillemets, buttons},
        {"docs/behaviour.md", Quoting::Guillemets, menu},
        {"man/man1/torvane.1.in", Quoting::ManBold, both},
        {"man/bg/man1/torvane.1.in", Quoting::ManBold, both},
        {"resources/org.example.torvane.metainfo.xml.in", Quoting::Guillemets, buttons},
        {"resources/readme-bg.txt.in", Quoting::LowHighQuotes, buttons},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const std::string document = Read(c.path);
        ASSERT_GT(document.size(), 1u) << "missing or empty";
        for (std::string_view text : c.texts)
            EXPECT_TRUE(Mentions(document, c.quoting, text)) << "does not name " << text;
    }
}

} // namespace
