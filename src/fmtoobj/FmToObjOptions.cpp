/*
 * Turns the command line into an FmToObjOptions and settles which axis mode applies when several
 * were asked for. Each recognised option sets its own field, so options may come in any order, but
 * the input file must be the last argument.
 */
#include "fmtoobj/FmToObjOptions.h"

#include <cstdlib>
#include <cstring>

AxisMode FmToObjOptions::Axis() const
{
    if (trueSpace2)
        return AxisMode::TrueSpace2;
    if (poser4)
        return AxisMode::Poser4;
    if (vardelin)
        return AxisMode::Vardelin;
    return AxisMode::Plain;
}

std::string ParseFmToObjArguments(int argc, char** argv, FmToObjOptions& options)
{
    auto is = [](const char* arg, const char* lower, const char* upper) {
        return std::strcmp(arg, lower) == 0 || (upper != nullptr && std::strcmp(arg, upper) == 0);
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (is(arg, "--help", nullptr)) {
            options.help = true;
            return {};
        }
        if (is(arg, "--version", nullptr)) {
            options.version = true;
            return {};
        }
        if (is(arg, "/x", "/X")) {
            options.extended = true;
        } else if (is(arg, "/p", "/P")) {
            options.perNode = true;
        } else if (is(arg, "/g", "/G")) {
            options.vardelin = true;
        } else if (is(arg, "/m", "/M")) {
            if (i + 1 >= argc)
                return "/m requires hexadecimal argument";
            // Hexadecimal as "%lx" reads it; text that does not parse keeps the mask.
            const char* text = argv[++i];
            char* end = nullptr;
            unsigned long value = std::strtoul(text, &end, 16);
            if (end != text)
                options.mask = value;
        } else if (is(arg, "/f", "/F")) {
            if (i + 1 >= argc)
                return "/f requires string argument";
            options.frameName = argv[++i];
        } else if (is(arg, "/2", nullptr)) {
            options.trueSpace2 = true;
        } else if (is(arg, "/4", nullptr)) {
            // Tested after all the options: in "/m 3 a.fm" the path is taken because it is last,
            // while "a.fm /p" is refused at a.fm. When an option ends the line, inputPath keeps
            // its default.
            options.poser4 = true;
        } else if (i == argc - 1) {
            options.inputPath = arg;
        } else {
            return "unrecognized argument";
        }
    }
    return {};
}
