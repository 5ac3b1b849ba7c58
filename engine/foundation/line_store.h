#pragma once
// An append-only list of text lines kept in large blocks: one allocation per block instead of
// one per line, and four bytes of index per line. Lines never move once appended, so a view
// stays valid until the store is cleared, assigned or destroyed.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

class LineStore {
  public:
    class const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;
    using iterator = const_iterator;

    LineStore() = default;
    LineStore(std::initializer_list<std::string_view> lines);
    LineStore(const LineStore& other);
    LineStore& operator=(const LineStore& other);
    LineStore(LineStore&& other) noexcept = default;
    LineStore& operator=(LineStore&& other) noexcept = default;
    ~LineStore() = default;

    // A line must be shorter than 4 GiB.
    void Append(std::string_view line);
    // Appends every line of `other` and leaves it empty; its blocks are taken over whole.
    void AppendStore(LineStore&& other);

    std::string_view operator[](std::size_t index) const;
    std::string_view back() const { return (*this)[size() - 1]; }
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Bytes of text held (line ends are not stored).
    std::size_t TextBytes() const;

    void reserve(std::size_t lines) { ends_.reserve(lines); }
    // Forgets every line and gives back the memory.
    void Clear();

    const_iterator begin() const;
    const_iterator end() const;

    friend bool operator==(const LineStore& a, const LineStore& b);

  private:
    struct Block {
        std::unique_ptr<char[]> text;
        std::size_t capacity = 0;
        std::size_t used = 0;
        std::size_t firstLine = 0;  // index of the block's first line
    };
    std::size_t BlockOf(std::size_t index) const;
    char* Reserve(std::size_t length);

    std::vector<Block> blocks_;
    std::vector<std::uint32_t> ends_;  // end of each line within its block
};

bool operator==(const LineStore& store, const std::vector<std::string>& lines);

class LineStore::const_iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const LineStore* store, std::size_t index) : store_(store), index_(index) {}

    std::string_view operator*() const { return (*store_)[index_]; }
    std::string_view operator[](difference_type n) const { return *(*this + n); }
    const_iterator& operator++() { return ++index_, *this; }
    const_iterator operator++(int) { return {store_, index_++}; }
    const_iterator& operator--() { return --index_, *this; }
    const_iterator operator--(int) { return {store_, index_--}; }
    const_iterator& operator+=(difference_type n) {
        index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
        return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
        return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
        return a.index_ == b.index_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
        return a.index_ <=> b.index_;
    }

  private:
    const LineStore* store_ = nullptr;
    std::size_t index_ = 0;
};

inline LineStore::const_iterator LineStore::begin() const {
    return {this, 0};
}
inline LineStore::const_iterator LineStore::end() const {
    return {this, size()};
}

}  // namespace ferlo
