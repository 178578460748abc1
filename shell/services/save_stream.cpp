/*
 * Drives one export at a time through a small state machine. Opening asks for a place, creates the
 * file in the background and gives out a handle; each append or commit must then pass check, and
 * holds the writing state until its background work comes back. The work touches only what its
 * lambda captured, while the members change in the calls and in the done callbacks. Those
 * callbacks capture this, so the SaveStream must outlive every pending operation.
 */
#include "services/save_stream.hpp"

namespace crawlwatch {

void SaveStream::open(std::string suggested_name, std::function<void(Result<std::optional<std::string>>)> done) {
  if (state_ != State::idle) return done(Error{"un export est déjà en cours"});
  state_ = State::choosing;
  saver_.choose(std::move(suggested_name), [this, done = std::move(done)](Result<SaveOutcome> chosen) {
    // A dismissed dialog and an abandoned export both answer with nothing, a failed dialog with
    // its error. No file has been created yet, so there is none to drop.
    if (!chosen || !chosen.value() || abandoned_) {
      abandoned_ = false;
      state_ = State::idle;
      return chosen ? done(std::optional<std::string>()) : done(Error{chosen.error()});
    }
    // A shared slot that the background work fills and the done callback empties, since the work
    // itself can only return Done. It stays empty when the creation fails.
    auto created = std::make_shared<std::shared_ptr<PartialFile>>();
    const std::string path = *chosen.value();
    const unsigned mode = saver_.file_mode();
    saver_.in_background(
        [created, path, mode]() -> Result<Done> {
          Result<std::unique_ptr<PartialFile>> file = PartialFile::create(path, mode);
          if (!file) return Error{file.error()};
          *created = std::move(file.value());
          return Done{};
        },
        [this, created, done](Result<Done> made) {
          if (!made) {
            state_ = State::idle;
            return done(Error{made.error()});
          }
          if (abandoned_) {
            // Dropping the unfinished file removes its temporary file.
            created->reset();
            abandoned_ = false;
            state_ = State::idle;
            return done(std::optional<std::string>());
          }
          file_ = std::move(*created);
          written_ = 0;
          // A new handle for every export: a late piece of an earlier one is refused.
          handle_ = "export-" + std::to_string(++opened_);
          state_ = State::open;
          done(std::optional<std::string>(handle_));
        });
  });
}

Result<Done> SaveStream::check(const std::string& handle) const {
  // The state is tested as well as the handle because finish leaves handle_ empty: while idle, an
  // empty handle would otherwise match.
  if ((state_ != State::open && state_ != State::writing) || handle != handle_) return Error{"export inconnu ou déjà terminé"};
  // The page waits for each piece's answer before it sends the next.
  if (state_ == State::writing) return Error{"le morceau précédent de l’export n’est pas encore écrit"};
  return Done{};
}

void SaveStream::append(const std::string& handle, std::vector<unsigned char> bytes, std::function<void(Result<Done>)> done) {
  Result<Done> ready = check(handle);
  if (!ready) return done(ready);
  if (bytes.size() > kMaxSaveChunkBytes) return done(Error{"morceau d’export trop volumineux"});
  // Counted before the write is queued: 64 pieces of 1,000,000 bytes fit exactly, and one more
  // byte ends the export.
  if (written_ + bytes.size() > kMaxSaveStreamBytes) {
    // Nothing of a file cut short is kept.
    finish();
    return done(Error{"fichier d’export trop volumineux (64 Mo au plus)"});
  }
  written_ += bytes.size();
  state_ = State::writing;
  // std::function needs a copyable callable; with the bytes behind a shared pointer, copying the
  // lambda does not copy up to 1,000,000 bytes.
  auto piece = std::make_shared<std::vector<unsigned char>>(std::move(bytes));
  saver_.in_background(
      [file = file_, piece]() -> Result<Done> {
        return file->append(std::string_view(reinterpret_cast<const char*>(piece->data()), piece->size()));
      },
      [this, done = std::move(done)](Result<Done> appended) {
        state_ = State::open;
        if (!appended || abandoned_) finish();
        done(appended);
      });
}

void SaveStream::commit(const std::string& handle, std::function<void(Result<std::string>)> done) {
  Result<Done> ready = check(handle);
  if (!ready) return done(Error{ready.error()});
  state_ = State::writing;
  // The path is captured now because finish drops file_ before done receives it.
  saver_.in_background([file = file_]() -> Result<Done> { return file->commit(); },
                       [this, path = file_->path(), done = std::move(done)](Result<Done> committed) {
                         finish();
                         if (!committed) return done(Error{committed.error()});
                         done(path);
                       });
}

void SaveStream::abort(const std::string& handle) {
  if (state_ == State::open && handle == handle_) finish();
}

void SaveStream::abandon() {
  if (state_ == State::open) return finish();
  // While the dialog or some background work is pending, only the flag is set; the callback that
  // comes back reads it.
  if (state_ != State::idle) abandoned_ = true;
}

void SaveStream::finish() {
  // The last holder of an uncommitted file removes its temporary file.
  file_.reset();
  handle_.clear();
  written_ = 0;
  abandoned_ = false;
  state_ = State::idle;
}

}  // namespace crawlwatch
