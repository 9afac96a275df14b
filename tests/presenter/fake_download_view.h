// FakeDownloadView: a DownloadView kept in memory, recording what the
// download window would show.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "presenter/download_view.h"

class FakeDownloadView : public DownloadView {
 public:
  // Everything but the updates and the taskbar's shares, in order:
  // "start 3", "show", "ended", "folder dialog", "open <folder>",
  // "taskbar off".
  std::vector<std::string> events;
  std::vector<DownloadUpdate> updates;
  std::vector<std::string> names;
  std::vector<DownloadRowState> rows;  // as drawn now
  std::string totalLine;
  double total = 0;
  std::optional<double> taskbar;
  // What the folder dialog returns, one answer per opening; nullopt when
  // none is left.
  std::deque<std::optional<std::filesystem::path>> folderAnswers;

  void startDownloadWindow(const std::vector<Utf8>& songs) override {
    events.push_back("start " + std::to_string(songs.size()));
    names.clear();
    for (const Utf8& name : songs) names.push_back(name.str());
    DownloadRowState waiting;
    waiting.state = Utf8("等待");
    rows.assign(songs.size(), waiting);
    totalLine.clear();
    total = 0;
  }
  void showDownloadWindow() override { events.push_back("show"); }
  void updateDownloadWindow(const DownloadUpdate& update) override {
    updates.push_back(update);
    for (const auto& [index, state] : update.rows) rows.at(index) = state;
    total = update.total;
    totalLine = update.totalLine.str();
  }
  void downloadEnded() override { events.push_back("ended"); }
  void setTaskbarProgress(std::optional<double> fraction) override {
    taskbar = fraction;
    if (!fraction) events.push_back("taskbar off");
  }
  std::optional<std::filesystem::path> askDownloadFolder() override {
    events.push_back("folder dialog");
    if (folderAnswers.empty()) return std::nullopt;
    auto answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
  }
  bool openFolder(const std::filesystem::path& folder) override {
    events.push_back("open " + folder.string());
    return true;
  }

  // The row states as text, one per row.
  std::vector<std::string> states() const {
    std::vector<std::string> texts;
    for (const DownloadRowState& row : rows) texts.push_back(row.state.str());
    return texts;
  }
};
