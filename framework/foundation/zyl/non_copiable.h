// Base of the classes whose objects must never be copied (the logger,
// folders, parameter files, business objects...).
#pragma once

namespace zyl {

class non_copiable {
 public:
  non_copiable(non_copiable const&) = delete;
  non_copiable& operator=(non_copiable const&) = delete;

 protected:
  non_copiable() = default;
  ~non_copiable() = default;
};

}  // namespace zyl
