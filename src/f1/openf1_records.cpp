#include "f1/openf1_records.h"

namespace vexo {

template <class T>
Result<std::vector<T>> decode_openf1_list(std::string_view) {
  return Err("not built yet");
}
template <class T>
Result<void> for_each_openf1_row(std::string_view, json::FunctionRef<void(const T&)>) {
  return Err("not built yet");
}

template Result<std::vector<Meeting>> decode_openf1_list<Meeting>(std::string_view);
template Result<std::vector<Session>> decode_openf1_list<Session>(std::string_view);
template Result<std::vector<Driver>> decode_openf1_list<Driver>(std::string_view);
template Result<std::vector<CarData>> decode_openf1_list<CarData>(std::string_view);
template Result<std::vector<LocRow>> decode_openf1_list<LocRow>(std::string_view);
template Result<std::vector<LapRow>> decode_openf1_list<LapRow>(std::string_view);
template Result<void> for_each_openf1_row<CarData>(std::string_view,
                                                   json::FunctionRef<void(const CarData&)>);
template Result<void> for_each_openf1_row<LocRow>(std::string_view,
                                                  json::FunctionRef<void(const LocRow&)>);

}  // namespace vexo
