#pragma once
// Sets or unsets one environment variable for the life of the object, then puts back what
// was there before.

#include <stdlib.h>

#include <optional>
#include <string>

namespace vexo::testing {

class ScopedEnvVar {
 public:
  // A null value unsets the variable.
  ScopedEnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvVar() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvVar(const ScopedEnvVar&) = delete;
  ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace vexo::testing
