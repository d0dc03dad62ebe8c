// What every feature controller of the main window shares: the `Worker` the shell hands it.
// A controller without a worker (no pool) gets no core work done; the job runtime drops it.
//
//   library.set_worker(worker);      // the shell, once its worker exists
//   job(library.worker(), &library, ...);
//
// Each feature's own state, events and operations live in its class. UI thread only.
#pragma once

#include <QObject>
#include <cstddef>
#include <utility>
#include <vector>

#include "tervane_ui/runtime/worker.hpp"

namespace tervane_ui::features {

class Feature : public QObject {
  Q_OBJECT

 public:
  explicit Feature(QObject* parent = nullptr) : QObject(parent) {}

  const runtime::Worker& worker() const { return worker_; }
  // Replaces the worker held before.
  void set_worker(runtime::Worker worker) { worker_ = std::move(worker); }
  bool has_worker() const { return worker_.pool != nullptr; }

  // The kinds of live requests (`live::LiveIntent` indices) that reached this controller while
  // its page cannot carry them out yet, in arrival order.
  const std::vector<std::size_t>& waiting_kinds() const { return waiting_kinds_; }

 protected:
  void keep_waiting(std::size_t kind) { waiting_kinds_.push_back(kind); }

 private:
  runtime::Worker worker_;
  std::vector<std::size_t> waiting_kinds_;
};

}  // namespace tervane_ui::features
