/* A console program of a few dozen functions (loops, switches that become jump tables,
 * strings, globals, calls between them, a table of function pointers), built in variants
 * that each make one kind of source change. The variants and the functions each one changes,
 * adds or removes are listed in truth.txt; CMakeLists.txt maps a variant to its macro:
 *   CORPUS_GROW_MIDDLE      parse_record, in the middle of the code, grows (later code shifts)
 *   CORPUS_SWAP_CALL        summarize calls sum_cubes instead of sum_squares
 *   CORPUS_CHANGE_CONSTANT  mix_hash multiplies by another constant
 *   CORPUS_ADD_FUNCTION     checksum_tail is new; report calls it
 *   CORPUS_REMOVE_FUNCTION  trace_step is gone; run_steps no longer calls it
 *   CORPUS_SWAP_ORDER       isqrt and power_mod change places in the code
 *   CORPUS_INSERT_GLOBAL    g_first comes before the other globals (later data moves)
 *   CORPUS_LONGER_STRING    the banner text, early in the read-only data, grows
 *   CORPUS_ADD_CASE         opcode_name's switch gains a case
 *   CORPUS_SWAP_GLOBAL_READ scale_value reads g_beta instead of g_alpha
 *   CORPUS_MOVE_AND_CHANGE  op_pow, called only through a function pointer, moves
 *                           before op_add and reduces by another modulus
 * Every function has external linkage and the build inlines nothing, so each one keeps its
 * own body and its symbol in the with-symbols build. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int g_alpha = 3;
int g_beta = 5;
int g_gamma = 7;
int g_counter;
unsigned g_seed = 12345u;
int g_weights[8] = {1, 2, 3, 5, 8, 13, 21, 34};
char g_buffer[256];
/* The compiler lays out a file's data in the reverse order of definition: defined last, g_first
 * comes first. */
#ifdef CORPUS_INSERT_GLOBAL
int g_first = 11;
#endif

#ifdef CORPUS_LONGER_STRING
const char* const g_banner = "corpus: a program of many functions, built in many variants";
#else
const char* const g_banner = "corpus: many functions";
#endif

/* Strings and characters */

unsigned str_hash(const char* text) {
    unsigned hash = 2166136261u;
    while (*text) {
        hash ^= (unsigned char)*text++;
        hash *= 16777619u;
    }
    return hash;
}

int str_count_char(const char* text, char wanted) {
    int count = 0;
    for (; *text; ++text) count += *text == wanted;
    return count;
}

void str_reverse(char* text) {
    size_t length = strlen(text);
    for (size_t i = 0; i < length / 2; ++i) {
        char keep = text[i];
        text[i] = text[length - 1 - i];
        text[length - 1 - i] = keep;
    }
}

void str_to_upper(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = (char)(*text - 'a' + 'A');
}

int classify_char(int c) {
    if (c >= '0' && c <= '9') return 1;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 2;
    if (c == ' ' || c == '\t' || c == '\n') return 3;
    return 0;
}

int count_words(const char* text) {
    int words = 0, inside = 0;
    for (; *text; ++text) {
        int space = classify_char((unsigned char)*text) == 3;
        if (!space && !inside) ++words;
        inside = !space;
    }
    return words;
}

/* Arithmetic */

int gcd(int a, int b) {
    while (b != 0) {
        int r = a % b;
        a = b;
        b = r;
    }
    return a < 0 ? -a : a;
}

int lcm(int a, int b) {
    return a / gcd(a, b) * b;
}

int is_prime(int n) {
    if (n < 2) return 0;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) return 0;
    return 1;
}

int count_primes(int limit) {
    int count = 0;
    for (int n = 2; n < limit; ++n) count += is_prime(n);
    return count;
}

unsigned fib_iter(unsigned n) {
    unsigned a = 0, b = 1;
    while (n--) {
        unsigned next = a + b;
        a = b;
        b = next;
    }
    return a;
}

#ifndef CORPUS_SWAP_ORDER
unsigned isqrt(unsigned value) {
    unsigned root = 0, bit = 1u << 30;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}
#endif

unsigned power_mod(unsigned base, unsigned exponent, unsigned modulus) {
    unsigned long long result = 1, b = base % modulus;
    while (exponent) {
        if (exponent & 1) result = result * b % modulus;
        b = b * b % modulus;
        exponent >>= 1;
    }
    return (unsigned)result;
}

#ifdef CORPUS_SWAP_ORDER
unsigned isqrt(unsigned value) {
    unsigned root = 0, bit = 1u << 30;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}
#endif

unsigned mix_hash(unsigned value) {
#ifdef CORPUS_CHANGE_CONSTANT
    value *= 0x7F4A7C16u;
#else
    value *= 0x7F4A7C15u;
#endif
    value ^= value >> 15;
    return value + 0x165667B1u;
}

unsigned next_random(void) {
    g_seed = g_seed * 1103515245u + 12345u;
    return (g_seed >> 16) & 0x7FFF;
}

int sum_squares(const int* values, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += values[i] * values[i];
    return sum;
}

int sum_cubes(const int* values, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += values[i] * values[i] * values[i];
    return sum;
}

int scale_value(int value) {
#ifdef CORPUS_SWAP_GLOBAL_READ
    return value * g_beta + 1;
#else
    return value * g_alpha + 1;
#endif
}

int weighted_sum(int count) {
    int sum = 0;
    for (int i = 0; i < count && i < 8; ++i) sum += g_weights[i] * scale_value(i);
    return sum + g_gamma;
}

/* A table of function pointers */

#ifdef CORPUS_MOVE_AND_CHANGE
int op_pow(int a, int b) {
    int result = 1;
    for (int i = 0; i < b && i < 31; ++i) {
        result *= a;
        if (result > 1000000) result %= 999983;
    }
    return result;
}
#endif

int op_add(int a, int b) {
    return a + b;
}
int op_sub(int a, int b) {
    return a - b;
}
int op_mul(int a, int b) {
    return a * b;
}
int op_div(int a, int b) {
    return b != 0 ? a / b : 0;
}
int op_xor(int a, int b) {
    return a ^ b;
}
int op_min(int a, int b) {
    return a < b ? a : b;
}

typedef int (*binary_op)(int, int);

/* Called only through a pointer that main keeps, so no call leads to it. The compiler puts
 * functions whose address is taken first, in the order they are defined. */
#ifndef CORPUS_MOVE_AND_CHANGE
int op_pow(int a, int b) {
    int result = 1;
    for (int i = 0; i < b && i < 31; ++i) {
        result *= a;
        if (result > 1000000) result %= 1000003;
    }
    return result;
}
#endif

binary_op const g_ops[] = {op_add, op_sub, op_mul, op_div, op_xor, op_min};

int apply_op(unsigned index, int a, int b) {
    if (index >= sizeof g_ops / sizeof g_ops[0]) return 0;
    return g_ops[index](a, b);
}

/* Switches */

const char* opcode_name(int opcode) {
    switch (opcode) {
        case 0:
            return "nop";
        case 1:
            return "load";
        case 2:
            return "store";
        case 3:
            return "add";
        case 4:
            return "sub";
        case 5:
            return "jump";
        case 6:
            return "call";
        case 7:
            return "return";
        case 8:
            return "push";
        case 9:
            return "pop";
#ifdef CORPUS_ADD_CASE
        case 10:
            return "swap";
#endif
        default:
            return "?";
    }
}

int eval_op(char op, int a, int b) {
    switch (op) {
        case '+':
            return a + b;
        case '-':
            return a - b;
        case '*':
            return a * b;
        case '/':
            return b ? a / b : 0;
        case '%':
            return b ? a % b : 0;
        case '&':
            return a & b;
        case '|':
            return a | b;
        case '^':
            return a ^ b;
        case '<':
            return a << (b & 31);
        case '>':
            return a >> (b & 31);
        default:
            return 0;
    }
}

/* Parsing */

int parse_int(const char* text, int* value) {
    int sign = 1, result = 0, digits = 0;
    if (*text == '-') {
        sign = -1;
        ++text;
    }
    for (; *text >= '0' && *text <= '9'; ++text, ++digits) result = result * 10 + (*text - '0');
    *value = sign * result;
    return digits;
}

int parse_hex(const char* text, unsigned* value) {
    unsigned result = 0;
    int digits = 0;
    for (;; ++text, ++digits) {
        int c = *text, nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else
            break;
        result = result << 4 | (unsigned)nibble;
    }
    *value = result;
    return digits;
}

struct record {
    int id;
    int amount;
    unsigned tag;
};

int parse_record(const char* text, struct record* out) {
    int used = parse_int(text, &out->id);
    if (used == 0 || text[used] != ',') return 0;
    text += used + 1;
    int more = parse_int(text, &out->amount);
    if (more == 0) return 0;
    text += more;
#ifdef CORPUS_GROW_MIDDLE
    while (*text == ' ') ++text;
    if (out->amount < 0) {
        out->amount = -out->amount;
        ++g_counter;
    }
#endif
    out->tag = *text == ',' ? str_hash(text + 1) : 0;
    return 1;
}

/* Sorting and searching */

void insertion_sort(int* values, int count) {
    for (int i = 1; i < count; ++i) {
        int key = values[i], j = i - 1;
        while (j >= 0 && values[j] > key) {
            values[j + 1] = values[j];
            --j;
        }
        values[j + 1] = key;
    }
}

int binary_search(const int* values, int count, int wanted) {
    int low = 0, high = count - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        if (values[middle] == wanted) return middle;
        if (values[middle] < wanted)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

int max_of(const int* values, int count) {
    int best = values[0];
    for (int i = 1; i < count; ++i)
        if (values[i] > best) best = values[i];
    return best;
}

/* Checksums */

unsigned crc32_of(const unsigned char* data, size_t length) {
    static unsigned table[256];
    if (table[1] == 0) {
        for (unsigned n = 0; n < 256; ++n) {
            unsigned c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    unsigned crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

unsigned adler32_of(const unsigned char* data, size_t length) {
    unsigned a = 1, b = 0;
    for (size_t i = 0; i < length; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

#ifdef CORPUS_ADD_FUNCTION
unsigned checksum_tail(const char* text) {
    size_t length = strlen(text);
    return length > 4 ? adler32_of((const unsigned char*)text + length - 4, 4) : 0;
}
#endif

/* Steps and reports */

void bump_counter(int by) {
    g_counter += by;
#ifdef CORPUS_INSERT_GLOBAL
    g_first += by;
#endif
}

#ifndef CORPUS_REMOVE_FUNCTION
void trace_step(int step, int value) {
    if (g_counter > 1000) printf("step %d: %d\n", step, value);
}
#endif

int run_steps(int count) {
    int value = 1;
    for (int step = 0; step < count; ++step) {
        value = apply_op((unsigned)step % 7, value, step + 3);
#ifndef CORPUS_REMOVE_FUNCTION
        trace_step(step, value);
#endif
        bump_counter(1);
    }
    return value;
}

int summarize(int* values, int count) {
    insertion_sort(values, count);
#ifdef CORPUS_SWAP_CALL
    int total = sum_cubes(values, count);
#else
    int total = sum_squares(values, count);
#endif
    return total + max_of(values, count) + binary_search(values, count, 8);
}

void report(const char* name) {
    strncpy(g_buffer, name, sizeof g_buffer - 1);
    str_to_upper(g_buffer);
    unsigned crc = crc32_of((const unsigned char*)g_buffer, strlen(g_buffer));
#ifdef CORPUS_ADD_FUNCTION
    crc ^= checksum_tail(g_buffer);
#endif
    printf("%s: %u words, crc %08X, adler %08X\n", g_buffer, count_words(name), crc,
           adler32_of((const unsigned char*)name, strlen(name)));
}

int main(int argc, char** argv) {
    const char* input = argc > 1 ? argv[1] : "12,-34,tag";
    struct record record = {0, 0, 0};
    int values[8];
    for (int i = 0; i < 8; ++i) values[i] = (int)(next_random() % 100);
    puts(g_banner);
    printf("record %d\n", parse_record(input, &record));
    printf("%d %d %u\n", record.id, record.amount, record.tag);
    printf("gcd %d lcm %d primes %d fib %u\n", gcd(argc * 12, 18), lcm(argc + 3, 4),
           count_primes(argc * 100), fib_iter((unsigned)argc + 20));
    printf("isqrt %u pow %u mix %08X\n", isqrt((unsigned)argc * 1000u),
           power_mod((unsigned)argc + 2, 100, 1000007), mix_hash((unsigned)argc));
    printf("weighted %d steps %d summary %d\n", weighted_sum(argc + 5), run_steps(argc * 10),
           summarize(values, 8));
    printf("%s %s %d\n", opcode_name(argc), opcode_name(argc + 9), eval_op(argv[0][0], argc, 3));
    unsigned hex = 0;
    parse_hex(input, &hex);
    printf("hex %X hash %08X count %d\n", hex, str_hash(input), str_count_char(input, ','));
    strncpy(g_buffer, input, sizeof g_buffer - 1);
    str_reverse(g_buffer);
    report(g_buffer);
    binary_op volatile power = op_pow;
    g_counter += power(argc + 1, 9);
    printf("cubes %d counter %d\n", sum_cubes(values, 8), g_counter);
    return 0;
}
