// FakeView: a WindowView kept in memory, recording what the window would
// show, and ManualGuiThread: the test's own thread standing in for the GUI
// thread, running the tasks handed to it only when the test says so.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "presenter/window_presenter.h"
#include "presenter/window_view.h"

class FakeView : public WindowView {
 public:
  // Everything shown, in order, as readable UTF-8 lines: "status: 获取中..",
  // "append 3", "delete all", "menu enabled", "message 信息：: 复制成功!!",
  // "open http://…", "save dialog".
  std::vector<std::string> events;
  // Runs inside appendRows with the number of rows added: a view that takes
  // its time.
  std::function<void(std::size_t)> whileAppending;
  std::vector<SongRow> rows;
  Text numberBox = "513602947";
  int selected = -1;
  Text clipboard = "what the user had copied";
  bool clipboardRefuses = false;
  ListMenuChoice menuChoice = ListMenuChoice::kNone;  // what the user picks next
  bool systemOpens = true;                            // whether the system takes an address to open
  std::optional<ExportTarget> saveAs;                 // what the save dialog returns

  Text numberBoxText() const override { return numberBox; }
  void setNumberBoxText(const Text& text) override { numberBox = text; }
  void setStatusText(const Text& text) override {
    status = text;
    events.push_back("status: " + gbkToUtf8(text).str());
  }
  int rowCount() const override { return static_cast<int>(rows.size()); }
  int selectedRow() const override { return selected; }
  Text cellText(int row, int column) const override {
    if (row < 0 || row >= rowCount() || column < 0 || column > 1) return {};
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
  void appendRows(std::vector<SongRow> added) override {
    events.push_back("append " + std::to_string(added.size()));
    if (whileAppending) whileAppending(added.size());
    rows.insert(rows.end(), added.begin(), added.end());
  }
  void deleteAllRows() override {
    events.push_back("delete all");
    rows.clear();
    selected = -1;
  }
  ListMenuChoice popUpListMenu(bool itemsEnabled) override {
    events.push_back(itemsEnabled ? "menu enabled" : "menu greyed");
    return menuChoice;
  }
  // The presenter's menu: recorded as above by its first item, and kept whole.
  ListMenuChoice popUpListMenuItems(const std::vector<ListMenuItem>& items) override {
    menuItems = items;
    return popUpListMenu(!items.empty() && items.front().enabled);
  }
  std::vector<ListMenuItem> menuItems;  // as the menu last popped up
  bool setClipboardText(const Text& text) override {
    if (clipboardRefuses) return false;
    clipboard = text;
    return true;
  }
  bool openAddress(const std::string& url) override {
    events.push_back("open " + url);
    return systemOpens;
  }
  std::optional<ExportTarget> askExportTarget() override {
    events.push_back("save dialog");
    return saveAs;
  }
  void showMessage(const Text& text, const Text& title) override {
    events.push_back("message " + gbkToUtf8(title).str() + ": " + gbkToUtf8(text).str());
  }

  Text status;

  // The status lines among the events, without their prefix.
  std::vector<std::string> statuses() const {
    std::vector<std::string> texts;
    for (const std::string& e : events) {
      if (e.starts_with("status: ")) texts.push_back(e.substr(8));
    }
    return texts;
  }
};

class ManualGuiThread {
 public:
  RunOnGuiThread runner() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      arrived_.notify_all();
    };
  }

  // Runs the next task, waiting up to `limit` for one; false when none came.
  bool runOne(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_for(lock, limit, [this] { return !tasks_.empty(); })) return false;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    ++ran_;
    task();
    return true;
  }

  // Runs tasks until `done` holds; false when it does not within `limit`.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      const auto left = until - std::chrono::steady_clock::now();
      if (left <= left.zero()) return false;
      runOne(std::chrono::duration_cast<std::chrono::milliseconds>(left));
    }
    return true;
  }

  std::size_t queued() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }
  int ran() const { return ran_; }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
  int ran_ = 0;
};
