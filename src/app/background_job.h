#pragma once
// A slow computation on a worker thread whose result the frame polls: the worker's
// exceptions become a failure text rather than ending the program, and dropping the
// receiver abandons the job (its result is thrown away when it arrives).

#include <exception>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "base/channel.h"
#include "base/result.h"
#include "windows/i18n.h"

namespace vexo {

// Runs `work` (returning Result<T>) on a detached thread; the receiver gets exactly one
// message, then reports closed.
template <typename T, typename Work>
Receiver<Result<T>> start_job(Work work) {
  auto [tx, rx] = make_channel<Result<T>>();
  std::thread([tx = std::move(tx), work = std::move(work)]() mutable {
    try {
      tx.send(work());
    } catch (const std::bad_alloc&) {
      tx.send(Err(std::string(translate("Mémoire insuffisante.", "Out of memory."))));
    } catch (const std::exception& e) {
      tx.send(Err(std::string(e.what())));
    } catch (...) {
      tx.send(Err(std::string(translate("Erreur inattendue.", "Unexpected error."))));
    }
  }).detach();
  return std::move(rx);
}

}  // namespace vexo
