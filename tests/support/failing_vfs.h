#pragma once
// A SQLite file layer over the default one that fails on command, for tests of
// what the program does when the disk fills up or the database folder is
// read-only. While an object lives it is the default layer, so every database
// opened in that time goes through it; until a failure is asked for, every
// call passes straight through.
#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace testing_support {

class FailingVfs {
  public:
    FailingVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        if (!real_ || current_) throw std::logic_error("FailingVfs: no default layer, or two");
        vfs_ = *real_;
        vfs_.zName = "exportdxf-failing";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = open;
        vfs_.pNext = nullptr;
        current_ = this;
        if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("register");
    }
    ~FailingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        current_ = nullptr;
    }
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    // From now on, after `writes` more writes have succeeded, every write
    // fails with SQLITE_FULL, as on a full disk. A negative count lifts it.
    void failWritesAfter(int writes) { writesLeft_ = writes; }
    // Files opened from now on behave as in a folder without write access:
    // an existing file opens for reading only, a new one cannot be created.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Writes that went through, and writes refused, since the object was made.
    int writes() const { return writes_; }
    int failedWrites() const { return failedWrites_; }

  private:
    // Our part of an open file, followed in memory by the real layer's part.
    struct File {
        sqlite3_file base;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* self = static_cast<FailingVfs*>(vfs->pAppData);
        auto* ours = reinterpret_cast<File*>(file);
        ours->base.pMethods = nullptr;
        if (self->readOnly_ && (flags & SQLITE_OPEN_READWRITE)) {
            // The real layer opens an existing file it may not write for reading
            // only; a file that does not exist yet cannot be made.
            if (name == nullptr || (flags & SQLITE_OPEN_DELETEONCLOSE)) return SQLITE_CANTOPEN;
            int exists = 0;
            self->real_->xAccess(self->real_, name, SQLITE_ACCESS_EXISTS, &exists);
            if (!exists) return SQLITE_CANTOPEN;
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int rc = self->real_->xOpen(self->real_, name, ours->real(), flags, outFlags);
        if (ours->real()->pMethods) ours->base.pMethods = self->methodsFor(ours->real()->pMethods);
        return rc;
    }

    const sqlite3_io_methods* methodsFor(const sqlite3_io_methods* realMethods) {
        if (methods_.iVersion == 0) {
            methods_ = *realMethods;
            methods_.xClose = [](sqlite3_file* f) {
                sqlite3_file* r = real(f);
                const int rc = r->pMethods->xClose(r);
                f->pMethods = nullptr;
                return rc;
            };
            methods_.xRead = [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
                return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
            };
            methods_.xWrite = [](sqlite3_file* f, const void* data, int amount,
                                 sqlite3_int64 offset) {
                FailingVfs& self = *current_;
                if (self.writesLeft_ == 0) {
                    ++self.failedWrites_;
                    return SQLITE_FULL;
                }
                if (self.writesLeft_ > 0) --self.writesLeft_;
                ++self.writes_;
                return real(f)->pMethods->xWrite(real(f), data, amount, offset);
            };
            methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return real(f)->pMethods->xTruncate(real(f), size);
            };
            methods_.xSync = [](sqlite3_file* f, int flags) {
                return real(f)->pMethods->xSync(real(f), flags);
            };
            methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            };
            methods_.xLock = [](sqlite3_file* f, int level) {
                return real(f)->pMethods->xLock(real(f), level);
            };
            methods_.xUnlock = [](sqlite3_file* f, int level) {
                return real(f)->pMethods->xUnlock(real(f), level);
            };
            methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            methods_.xSectorSize = [](sqlite3_file* f) {
                return real(f)->pMethods->xSectorSize(real(f));
            };
            methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            if (realMethods->iVersion >= 2) {
                methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                                      void volatile** out) {
                    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
                };
                methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
                };
                methods_.xShmBarrier = [](sqlite3_file* f) {
                    real(f)->pMethods->xShmBarrier(real(f));
                };
                methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
                };
            }
            if (realMethods->iVersion >= 3) {
                methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount,
                                     void** out) {
                    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
                };
                methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
                    return real(f)->pMethods->xUnfetch(real(f), offset, page);
                };
            }
        }
        return &methods_;
    }

    static inline FailingVfs* current_ = nullptr;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    int writesLeft_ = -1;
    int writes_ = 0;
    int failedWrites_ = 0;
    bool readOnly_ = false;
};

}  // namespace testing_support
