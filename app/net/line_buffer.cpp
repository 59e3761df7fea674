#include "app/net/line_buffer.h"

#include <cstring>
#include <string_view>

#include "app/io/line_ends.h"

namespace orvandel {

void LineBuffer::PassLeftoverLf() {
  if (!skip_lf_ || pos_ == end_)
    return;
  skip_lf_ = false;
  if (storage_[pos_] == '\n')
    ++pos_;
  scanned_ = 0;
}

size_t LineBuffer::FindEnd() {
  const std::string_view pending(storage_.data() + pos_, end_ - pos_);
  const size_t at = FindLineEnd(pending, scanned_);
  if (at == std::string_view::npos) {
    scanned_ = pending.size();
    return std::string_view::npos;
  }
  return pos_ + at;
}

void LineBuffer::PassLine(size_t end) {
  const LineEnd line_end = PassLineEnd(std::string_view(storage_.data(), end_), end);
  pos_ = line_end.next;
  skip_lf_ = line_end.may_continue;
  scanned_ = 0;
  dropped_ = 0;
  dropped_dot_ = false;
  ReleaseIfEmpty();
}

void LineBuffer::ReleaseIfEmpty() {
  if (pos_ != end_)
    return;
  pos_ = end_ = 0;
  if (storage_.size() > kKeptStorage)
    std::string().swap(storage_);
}

LineBuffer::Take LineBuffer::TakeLine(size_t longest, std::string* line) {
  line->clear();
  if (overlong_)
    return Take::kOverlong;
  PassLeftoverLf();
  const size_t end = FindEnd();
  // However the bytes came in, a line over the limit fails.
  const size_t pending = (end == std::string_view::npos ? end_ : end) - pos_;
  if (pending > longest) {
    overlong_ = true;
    return Take::kOverlong;
  }
  if (end == std::string_view::npos)
    return Take::kNeedMore;
  line->assign(storage_, pos_, pending);
  PassLine(end);
  return Take::kLine;
}

LineBuffer::Take LineBuffer::CountLine(size_t longest, Counted* counted) {
  *counted = {};
  if (overlong_)
    return Take::kOverlong;
  PassLeftoverLf();
  const size_t end = FindEnd();
  const size_t pending = (end == std::string_view::npos ? end_ : end) - pos_;
  if (dropped_ + pending > longest) {
    overlong_ = true;
    return Take::kOverlong;
  }
  const bool dot =
      dropped_ == 0 ? pending == 1 && storage_[pos_] == '.' : dropped_dot_ && pending == 0;
  if (end == std::string_view::npos) {
    // The line's bytes so far are counted and let go.
    dropped_dot_ = dot;
    dropped_ += pending;
    pos_ = end_;
    scanned_ = 0;
    ReleaseIfEmpty();
    return Take::kNeedMore;
  }
  counted->length = dropped_ + pending;
  counted->dot = dot;
  PassLine(end);
  return Take::kLine;
}

bool LineBuffer::TakeLast(std::string* line) {
  line->clear();
  PassLeftoverLf();
  if (pos_ == end_)
    return false;
  line->assign(storage_, pos_, end_ - pos_);
  pos_ = end_;
  ReleaseIfEmpty();
  return true;
}

bool LineBuffer::CountLast(Counted* counted) {
  *counted = {};
  PassLeftoverLf();
  const size_t pending = end_ - pos_;
  if (pending == 0 && dropped_ == 0)
    return false;
  counted->length = dropped_ + pending;
  counted->dot =
      dropped_ == 0 ? pending == 1 && storage_[pos_] == '.' : dropped_dot_ && pending == 0;
  pos_ = end_;
  dropped_ = 0;
  dropped_dot_ = false;
  ReleaseIfEmpty();
  return true;
}

std::span<char> LineBuffer::Space() {
  if (pos_ > 0) {
    std::memmove(storage_.data(), storage_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (storage_.size() - end_ < kReceiveChunk)
    storage_.resize(end_ + kReceiveChunk);
  return {storage_.data() + end_, storage_.size() - end_};
}

void LineBuffer::Received(size_t size) {
  end_ += size;
}

}  // namespace orvandel
