// Runs a program to its end and writes its peak resident memory (in KiB) to a
// file; exits with the program's exit code:
//
//   peak_run <peak file> <program> [arguments...]
//
// A process keeps the peak of the image it replaced, so a program started
// straight from a benchmark (that holds its data) would report the
// benchmark's peak whenever its own is lower. Started from this small
// process, it reports its own.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "peak_run <peak file> <program> [arguments...]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 126;
    if (std::FILE* out = std::fopen(argv[1], "w")) {
        std::fprintf(out, "%ld\n", usage.ru_maxrss);
        std::fclose(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
