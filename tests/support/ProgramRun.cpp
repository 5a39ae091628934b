/*
 * Runs a program in a forked child whose standard streams go to files in a scratch directory, then
 * reads those files back once the child has ended. Files take output of any length without the
 * parent having to drain a pipe. The scratch directory lives as long as the call, so the texts are
 * copied into the result before it goes.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ScratchFiles.h"

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& directory, ErrorStream errors,
                         const std::string& invocationName)
{
    ScratchDirectory capture;
    const std::string outPath = capture.File("stdout"), errPath = capture.File("stderr");
    const bool merged = errors == ErrorStream::Merged;

    std::vector<std::string> argvText = {invocationName.empty() ? program : invocationName};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // Pointers are taken only after argvText is complete, since growing it could move the strings.
    std::vector<char*> argv;
    for (std::string& arg : argvText)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    ProgramResult result;
    pid_t child = ::fork();
    if (child == 0) {
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Sharing one descriptor gives both streams one file offset, which keeps merged output in
        // order.
        int err = merged ? out : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Set-up failures show as exit code 120, a failed execv as 121; _exit skips the parent's
        // exit handlers and buffered output.
        if (out < 0 || err < 0 || ::chdir(directory.c_str()) != 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(120);
        ::execv(program.c_str(), argv.data());
        ::_exit(121);
    }
    if (child < 0)
        return result;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = ReadText(outPath);
    if (!merged)
        result.err = ReadText(errPath);
    return result;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
