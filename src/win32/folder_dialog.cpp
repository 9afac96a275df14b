#include "win32/folder_dialog.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface>
class Owned {
 public:
  Owned() = default;
  ~Owned() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For the calls that hand out a new reference.
  Interface** address() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// The user's Music folder as a shell item; none where it is missing, and
// the dialog then starts where the system chooses.
void startInMusic(IFileOpenDialog& dialog) {
  Owned<IShellItem> music;
  if (FAILED(SHGetKnownFolderItem(FOLDERID_Music, KF_FLAG_DEFAULT, nullptr,
                                  IID_PPV_ARGS(music.address())))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Music, KF_FLAG_DEFAULT, nullptr, &path))) {
      SHCreateItemFromParsingName(path, nullptr, IID_PPV_ARGS(music.address()));
    }
    CoTaskMemFree(path);
  }
  if (music) dialog.SetFolder(music.get());
}

}  // namespace

std::optional<std::filesystem::path> askFolder(HWND owner) {
  Owned<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(dialog.address())))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Only folders on disk: the songs are written there as files.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  startInMusic(*dialog.get());
  // Cancelled, or the dialog failed: either way no folder.
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  Owned<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.address()))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::filesystem::path folder(path);
  CoTaskMemFree(path);
  return folder;
}
