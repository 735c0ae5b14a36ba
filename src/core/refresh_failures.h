#pragma once

#include <exception>

// One refresh of a view reads the database several times (its day note, its appointments,
// the persons); while the file can't be reached, every one of those reads fails alike.
// A refresh tells a lost connection once: the first of its reads that meets it, or a part of
// the file that can't be read (3044), shows its box, the others stay quiet. Any other failure
// is shown by each read that meets it, and outside a refresh every failure is shown.
namespace core {

// A refresh, for as long as the object lives; one opened inside another is part of it.
class RefreshScope {
  public:
    RefreshScope();
    ~RefreshScope();
    RefreshScope(const RefreshScope&) = delete;
    RefreshScope& operator=(const RefreshScope&) = delete;
};

// Whether a read's failure is to be shown where it was met: false only for a lost
// connection or an unreadable part when the open refresh has shown one of them already.
bool ShowInRefresh(const std::exception_ptr& failure);

}  // namespace core
