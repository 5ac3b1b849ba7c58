// The C++ program of the known-change corpus: classes with virtual methods, exceptions thrown
// and caught, templates, std::string / std::vector / std::map, linked with the static
// libstdc++. Each macro makes one kind of source change; truth_cpp.txt names the variants
// and the functions each one changes, adds or removes:
//   CORPUS_METHOD_BODY        Circle::area computes its result another way
//   CORPUS_SWAP_CALL          report_shapes calls smallest_area instead of largest_area
//   CORPUS_CHANGE_CONSTANT    Ledger::fee_for charges another rate
//   CORPUS_ADD_CASE           token_kind's switch gains a case
//   CORPUS_ADD_CATCH          run_ledger catches std::out_of_range before std::exception
//   CORPUS_GROW_FUNCTION      split_words, in the middle of the code, grows (later code shifts)
//   CORPUS_ADD_FUNCTION       word_checksum is new; summarize_words calls it
//   CORPUS_REMOVE_FUNCTION    trace_event is gone; Ledger::deposit no longer calls it
//   CORPUS_EXCEPTION_MESSAGE  Ledger::withdraw throws with a longer message
//   CORPUS_ADD_VIRTUAL        Shape gains a virtual perimeter, Circle and Rect override it
//   CORPUS_TEMPLATE_BODY      sum_all<T> changes, so do both of its instances
// The build inlines nothing, so each function keeps its own body and its symbol in the
// with-symbols build.
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Only the shape destructors add to this. Deleting main's circle, rectangle and triangle brings it
// to 5: Circle adds 2, then Shape adds 1 for each of the three objects.
int g_events = 0;

// Built before main and destroyed after it: a constructor in the .ctors list, a destructor
// registered with atexit.
std::map<std::string, int> g_limits = {{"main", 1000}, {"spare", 50}};

// Shapes: a class hierarchy called through its vtables.

class Shape {
  public:
    explicit Shape(std::string label) : label_(std::move(label)) {}
    // Virtual because main deletes the shapes through Shape pointers; without it the derived
    // destructors would not run and the deletes would be undefined.
    virtual ~Shape();
    virtual double area() const = 0;
    virtual int corners() const;
    virtual std::string describe() const;
#ifdef CORPUS_ADD_VIRTUAL
    // Declared after the other virtuals, so it adds a vtable slot behind theirs. Triangle does not
    // override it and reports the base value of 0.0.
    virtual double perimeter() const;
#endif
    const std::string& label() const {
        return label_;
    }

  private:
    std::string label_;
};

Shape::~Shape() {
    ++g_events;
}

int Shape::corners() const {
    return 0;
}

std::string Shape::describe() const {
    // corners() is a virtual call, so one body serves several classes: a Rect reads "rect with 4
    // corners", while a Circle, which does not override it, reads "circle with 0 corners".
    return label_ + " with " + std::to_string(corners()) + " corners";
}

#ifdef CORPUS_ADD_VIRTUAL
double Shape::perimeter() const {
    return 0.0;
}
#endif

class Circle : public Shape {
  public:
    explicit Circle(double radius) : Shape("circle"), radius_(radius) {}
    ~Circle() override;
    double area() const override;
#ifdef CORPUS_ADD_VIRTUAL
    double perimeter() const override;
#endif

  private:
    double radius_;
};

// Runs before Shape's destructor, so deleting one circle adds 3 to g_events in total.
Circle::~Circle() {
    g_events += 2;
}

double Circle::area() const {
#ifdef CORPUS_METHOD_BODY
    // With radius 2.5 the extra term adds 1.25, so the printed area goes from 19.63 to 20.88.
    return 3.14159265358979 * radius_ * radius_ + 0.5 * radius_;
#else
    return 3.14159265358979 * radius_ * radius_;
#endif
}

#ifdef CORPUS_ADD_VIRTUAL
double Circle::perimeter() const {
    return 2.0 * 3.14159265358979 * radius_;
}
#endif

class Rect : public Shape {
  public:
    Rect(double width, double height) : Shape("rect"), width_(width), height_(height) {}
    double area() const override;
    int corners() const override;
#ifdef CORPUS_ADD_VIRTUAL
    double perimeter() const override;
#endif

  private:
    double width_, height_;
};

double Rect::area() const {
    return width_ * height_;
}

int Rect::corners() const {
    return 4;
}

#ifdef CORPUS_ADD_VIRTUAL
double Rect::perimeter() const {
    return 2.0 * (width_ + height_);
}
#endif

class Triangle : public Shape {
  public:
    Triangle(double base, double height) : Shape("triangle"), base_(base), height_(height) {}
    double area() const override;
    int corners() const override;
    std::string describe() const override;

  private:
    double base_, height_;
};

double Triangle::area() const {
    return 0.5 * base_ * height_;
}

int Triangle::corners() const {
    return 3;
}

// Replaces the base text and so uses neither label_ nor corners(). std::to_string prints six
// decimals: base 4.0 gives "a triangle of base 4.000000".
std::string Triangle::describe() const {
    return "a triangle of base " + std::to_string(base_);
}

// Starts from 0.0, so an empty list, or one with no positive area, yields 0.0. A shape that beats
// the best so far has its area computed twice, both times through the vtable.
double largest_area(const std::vector<Shape*>& shapes) {
    double best = 0.0;
    for (const Shape* shape : shapes)
        if (shape->area() > best) best = shape->area();
    return best;
}

double smallest_area(const std::vector<Shape*>& shapes) {
    // A start value above any area expected here, so the first shape replaces it. An empty list
    // returns 1e300 itself.
    double best = 1e300;
    for (const Shape* shape : shapes)
        if (shape->area() < best) best = shape->area();
    return best;
}

void report_shapes(const std::vector<Shape*>& shapes) {
    for (const Shape* shape : shapes) {
        std::printf("%s: %.2f\n", shape->describe().c_str(), shape->area());
#ifdef CORPUS_ADD_VIRTUAL
        std::printf("  perimeter %.2f\n", shape->perimeter());
#endif
    }
#ifdef CORPUS_SWAP_CALL
    std::printf("extreme %.2f\n", smallest_area(shapes));
#else
    // With no arguments the areas are about 19.63, 8 and 2, so this prints 19.63; the swapped call
    // prints 2.00.
    std::printf("extreme %.2f\n", largest_area(shapes));
#endif
}

// Templates: one function and one class, each instantiated for two types.

template <typename T>
T sum_all(const std::vector<T>& values) {
    // Value-initialised, so the sum starts at zero for both int and double, and an empty vector
    // gives zero.
    T sum{};
#ifdef CORPUS_TEMPLATE_BODY
    for (const T& value : values) sum += value + value;
#else
    for (const T& value : values) sum += value;
#endif
    return sum;
}

template <typename T>
class Stack {
  public:
    void push(const T& value) { items_.push_back(value); }
    T pop() {
        // Must come before back(), which is undefined on an empty vector. reverse_polish relies on
        // this throw to report missing operands.
        if (items_.empty()) throw std::underflow_error("pop from an empty stack");
        // Copied out first, because pop_back destroys the element.
        T top = items_.back();
        items_.pop_back();
        return top;
    }
    bool empty() const { return items_.empty(); }

  private:
    std::vector<T> items_;
};

// Evaluates postfix tokens: numbers are pushed, and an operator replaces the top two values with
// its result. 3 4 + 5 * goes 3, 4, then 7, then 7, 5, then 35. Too few operands, or no tokens at
// all, ends in std::underflow_error from pop.
int reverse_polish(const std::vector<std::string>& tokens) {
    Stack<int> stack;
    for (const std::string& token : tokens) {
        if (token == "+" || token == "*") {
            // The two declarators are evaluated left to right, so the top of the stack becomes the
            // right operand.
            int right = stack.pop(), left = stack.pop();
            stack.push(token == "+" ? left + right : left * right);
        } else {
            // Any token other than + and * lands here; std::stoi throws std::invalid_argument if
            // it does not start with a number.
            stack.push(std::stoi(token));
        }
    }
    return stack.pop();
}

// Pushing the words and popping them until the stack is empty reverses their order. Each word is
// followed by a space, the last one too: "a", "b" gives "b a ".
std::string join_reversed(const std::vector<std::string>& words) {
    Stack<std::string> stack;
    for (const std::string& word : words) stack.push(word);
    std::string text;
    while (!stack.empty()) text += stack.pop() + " ";
    return text;
}

// Words and tokens.

const char* token_kind(char c) {
    switch (c) {
        case '+':
            return "plus";
        case '-':
            return "minus";
        case '*':
            return "times";
        case '/':
            return "divide";
        case '(':
            return "open";
        case ')':
            return "close";
        case '=':
            return "equals";
        case ',':
            return "comma";
#ifdef CORPUS_ADD_CASE
        // The value 59 lies inside the span the other cases already cover, from 40 for '(' to 61
        // for '='.
        case ';':
            return "semicolon";
#endif
        default:
            return "other";
    }
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
#ifdef CORPUS_GROW_FUNCTION
        // c is a copy, so the caller's text stays as it was. This has to precede the space test
        // for tabs and newlines to separate words.
        if (c == '\t' || c == '\n') c = ' ';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
        if (c == ' ') {
            // Skips empty words, so leading or repeated spaces add nothing to the result.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // Text that does not end in a space still holds its last word here.
    if (!word.empty()) words.push_back(word);
    return words;
}

std::map<std::string, int> count_words(const std::vector<std::string>& words) {
    std::map<std::string, int> counts;
    // operator[] inserts a missing word with count 0, so its first occurrence makes it 1.
    for (const std::string& word : words) ++counts[word];
    return counts;
}

#ifdef CORPUS_ADD_FUNCTION
unsigned word_checksum(const std::string& word) {
    unsigned sum = 17;
    // The cast keeps the sum the same whether char is signed or not, and unsigned arithmetic wraps
    // on long words. For "(" it is 17 * 31 + 40 = 567.
    for (char c : word) sum = sum * 31 + static_cast<unsigned char>(c);
    return sum;
}
#endif

void summarize_words(const std::string& text) {
    const std::map<std::string, int> counts = count_words(split_words(text));
    for (const auto& [word, count] : counts) {
        // The map yields words in sorted order. word[0] is a real character because split_words
        // returns no empty words; "hat," counts as "other", since only its first character is
        // looked at.
        std::printf("%-10s %d %s\n", word.c_str(), count, token_kind(word[0]));
#ifdef CORPUS_ADD_FUNCTION
        std::printf("  checksum %08X\n", word_checksum(word));
#endif
    }
}

// Commands reached only through a table of pointers: no call leads to them.

int command_double(int value) {
    return value * 2;
}

int command_square(int value) {
    return value * value;
}

int command_negate(int value) {
    return -value;
}

struct Command {
    const char* name;
    int (*run)(int);
};
const Command g_commands[] = {
    {"double", command_double}, {"square", command_square}, {"negate", command_negate}};

// Applies the named commands in turn, each to the previous result; a name not in the table changes
// nothing. From 3, double, square and negate give 6, 36 and -36.
int run_commands(const std::vector<std::string>& names, int value) {
    for (const std::string& name : names)
        for (const Command& command : g_commands)
            if (name == command.name) value = command.run(value);
    return value;
}

// A ledger of accounts: exceptions thrown and caught.

class LedgerError : public std::runtime_error {
  public:
    // Puts the account in front of the reason, as in "main: insufficient funds".
    LedgerError(const std::string& account, const char* what)
        : std::runtime_error(account + ": " + what) {}
};

#ifndef CORPUS_REMOVE_FUNCTION
void trace_event(const std::string& account, long amount) {
    // main reaches the ledger with g_events at 5, so the call is made but prints nothing.
    if (g_events > 1000) std::printf("event %s %ld\n", account.c_str(), amount);
}
#endif

class Ledger {
  public:
    void deposit(const std::string& account, long amount);
    void withdraw(const std::string& account, long amount);
    long balance(const std::string& account) const;
    static long fee_for(long amount);

  private:
    std::map<std::string, long> balances_;
};

void Ledger::deposit(const std::string& account, long amount) {
    if (amount <= 0) throw std::invalid_argument("deposit of nothing");
    // operator[] gives an account without a limit an entry of 0, so any positive deposit to it is
    // refused. Both checks come before balances_ is touched, so a refused deposit opens no
    // account.
    if (amount > g_limits[account]) throw LedgerError(account, "over the limit");
    balances_[account] += amount;
#ifndef CORPUS_REMOVE_FUNCTION
    trace_event(account, amount);
#endif
}

void Ledger::withdraw(const std::string& account, long amount) {
    // at() throws std::out_of_range for an account that never had a deposit, where operator[]
    // would create it. The reference lets the subtraction below change the stored balance.
    long& balance = balances_.at(account);
    const long total = amount + fee_for(amount);
#ifdef CORPUS_EXCEPTION_MESSAGE
    if (total > balance) throw LedgerError(account, "insufficient funds for this withdrawal");
#else
    if (total > balance) throw LedgerError(account, "insufficient funds");
#endif
    balance -= total;
}

long Ledger::balance(const std::string& account) const {
    return balances_.at(account);
}

long Ledger::fee_for(long amount) {
#ifdef CORPUS_CHANGE_CONSTANT
    return amount / 40 + 2;
#else
    // Integer division: a withdrawal of 30 costs 1, one of 500 costs 11.
    return amount / 50 + 1;
#endif
}

// Runs steps made of a letter, an account mark and an amount from the third character on. The try
// sits inside the loop, so a failed step is counted and the next one still runs.
int run_ledger(Ledger& ledger, const std::vector<std::string>& script) {
    int failures = 0;
    for (const std::string& step : script) {
        try {
            // Inside the try because substr and stol throw too: "d x" fails here, before the
            // ledger is called.
            const long amount = std::stol(step.substr(2));
            if (step[0] == 'd') ledger.deposit("main", amount);
            if (step[0] == 'w') ledger.withdraw(step[1] == 'x' ? "spare" : "main", amount);
        } catch (const LedgerError& error) {
            // This handler has to stand before the one for std::exception, a base of LedgerError,
            // which would otherwise take these errors.
            std::printf("refused: %s\n", error.what());
            ++failures;
#ifdef CORPUS_ADD_CATCH
        } catch (const std::out_of_range& error) {
            // Counts 2 instead of 1, so the total of failures shows which handler ran. An amount
            // too large for stol also ends up here.
            std::printf("no such account: %s\n", error.what());
            failures += 2;
#endif
        } catch (const std::exception& error) {
            std::printf("bad step %s: %s\n", step.c_str(), error.what());
            ++failures;
        }
    }
    return failures;
}

int main(int argc, char** argv) {
    const std::string text = argc > 1 ? argv[1] : "the cat and the hat, and ( the bat )";
    std::vector<Shape*> shapes = {new Circle(1.5 + argc), new Rect(2.0, 3.0 + argc),
                                  new Triangle(4.0, 1.0 * argc)};
    report_shapes(shapes);
    for (Shape* shape : shapes) delete shape;

    summarize_words(text);
    std::printf("%s\n", join_reversed(split_words(text)).c_str());
    std::printf("rpn %d\n", reverse_polish({"3", "4", "+", "5", "*"}));
    std::printf("commands %d\n", run_commands({"double", "square", "negate"}, argc + 2));
    std::printf("sums %d %.1f\n", sum_all(std::vector<int>{1, 2, 3, argc}),
                sum_all(std::vector<double>{0.5, 1.5, 1.0 * argc}));

    Ledger ledger;
    // The deposit of 100 less 30 and its fee of 1 leaves 69. The last four steps fail: too little
    // money, no "spare" account, a zero deposit and an amount that is no number. That makes 4
    // failures, or 5 with the extra catch.
    const int failures = run_ledger(ledger, {"d 100", "w 30", "w 500", "wx10", "d 0", "d x"});
    std::printf("failures %d balance %ld events %d\n", failures, ledger.balance("main"), g_events);
    try {
        // The operator finds the stack empty, so pop throws before anything is printed and the
        // handler below reports it.
        std::printf("rpn %d\n", reverse_polish({"+"}));
    } catch (const std::underflow_error& error) {
        std::printf("rpn failed: %s\n", error.what());
    }
    return 0;
}
