// Preloaded into the program, this stops for good any thread but the main one as soon as it
// parses a part of fontconfig's configuration: a reading thread that a loaded machine never runs
// again, stopped half-way. The window must come up all the same, with its fonts.
#include <dlfcn.h>
#include <expat.h>
#include <unistd.h>

extern "C" XML_Status XML_ParseBuffer(XML_Parser parser, int length, int isFinal)
{
    using Parse = XML_Status (*)(XML_Parser, int, int);
    static const auto parse = reinterpret_cast<Parse>(dlsym(RTLD_NEXT, "XML_ParseBuffer"));
    if (gettid() != getpid())
        for (;;)
            pause();
    return parse(parser, length, isFinal);
}
