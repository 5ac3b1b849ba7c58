/* The entry point of the ARM64 corpus builds, which link no C library: main with a name of
 * its own, then the process ends with main's result. */
int main(int argc, char** argv);
__declspec(dllimport) void ExitProcess(unsigned code);

void corpus_start(void) {
    static char name[] = "corpus";
    char* argv[] = {name, 0};
    ExitProcess((unsigned)main(1, argv));
}
