#pragma once
// The stack of open containers that the JSON walks keep instead of recursing. The first
// levels sit inside the object, so walking a small value (a patch line) allocates nothing;
// deeper levels continue on the heap.
#include <cstddef>
#include <type_traits>
#include <vector>

namespace tessarine {

template <typename Entry, std::size_t kInline = 32>
class JsonWalkStack {
    static_assert(std::is_trivially_copyable_v<Entry>);

public:
    JsonWalkStack() = default;
    JsonWalkStack(const JsonWalkStack&) = delete;
    JsonWalkStack& operator=(const JsonWalkStack&) = delete;

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    Entry& back() { return data_[size_ - 1]; }

    void push_back(const Entry& entry) {
        if (size_ == capacity_)
            grow();
        data_[size_++] = entry;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }

private:
    void grow() {
        if (spill_.empty())
            spill_.assign(local_, local_ + size_);
        spill_.resize(capacity_ * 2);
        capacity_ = spill_.size();
        data_ = spill_.data();
    }

    Entry local_[kInline];
    std::vector<Entry> spill_;
    Entry* data_ = local_;
    std::size_t size_ = 0;
    std::size_t capacity_ = kInline;
};

} // namespace tessarine
