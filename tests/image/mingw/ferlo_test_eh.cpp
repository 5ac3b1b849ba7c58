// A C++ program whose functions throw and catch, so that its image holds exception tables:
// in 32-bit builds the linker puts them (.gcc_except_table) at the end of .text.
#include <cstdio>
#include <stdexcept>
#include <string>

struct Guard {
    std::string name;
    explicit Guard(const char* n) : name(n) {}
    ~Guard() { std::printf("leave %s\n", name.c_str()); }
};

int Checked(int value) {
    Guard guard("checked");
    if (value > 100) throw std::out_of_range("too large");
    if (value < 0) throw std::invalid_argument("negative");
    return value * 2;
}

int main(int argc, char**) {
    int total = 0;
    for (int v : {argc, argc * 200, -argc}) {
        try {
            total += Checked(v);
        } catch (const std::out_of_range& e) {
            std::printf("range %s\n", e.what());
        } catch (const std::exception& e) {
            std::printf("other %s\n", e.what());
        }
    }
    return total;
}
