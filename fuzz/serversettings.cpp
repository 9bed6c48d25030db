// The server settings: the stored-value decoder on the input itself, and the
// connection string composed from the input taken as the settings file. The
// composed string is what the connection holds, the same file composes the
// same string again, and choosing an engine for it fails only with DbError.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "data/connection.h"
#include "data/dberror.h"
#include "data/factory/enginefactory.h"
#include "fuzzsupport.h"
#include "platform/files.h"
#include "platform/messagebox.h"
#include "settings/settings.h"

namespace {

class NoBoxes : public platform::MessageBoxService {
  public:
    platform::MessageResult show(const platform::MessageBoxRequest&) override {
        return platform::MessageResult::Ok;
    }
};

// Checks the stored-value decoder on the raw input. The output must be the input bytes XORed with
// 0x11, capped at 9000 bytes and never longer than the input. It may stop early only at a stored
// 0x11, which unscrambles to zero. For example, stored bytes 0x50 0x11 0x52 must give the single
// byte 0x41, and decoding stops at the 0x11.
void checkDecoder(std::string_view stored) {
    // Starting from a non-empty value lets the size and byte checks catch output that was not
    // replaced by the decoder.
    std::string plain = "left over";
    settings::DecodeCfgValue(stored, plain);
    fuzzing::require(plain.size() <= 9000 && plain.size() <= stored.size(), "cut at 9000 bytes");
    for (std::size_t i = 0; i < plain.size(); ++i) {
        fuzzing::require(plain[i] == static_cast<char>(stored[i] ^ 0x11), "each byte unscrambled");
    }
    // Either the whole input up to the 9000-byte cap was decoded, or the byte just past the output
    // is a stored 0x11.
    fuzzing::require(plain.size() == std::min<std::size_t>(stored.size(), 9000) ||
                         stored[plain.size()] == '\x11',
                     "the value ends only at a zero");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NoBoxes boxes;
    // The static initialiser runs once per process. It answers every message box with Ok so no run
    // waits on a dialog, and it makes the scratch folder the executable folder so that
    // "ServerCfg.ini" resolves to the file written below.
    static const bool once = [] {
        platform::setMessageBoxService(&boxes);
        platform::setExecutableDirForTesting(fuzzing::scratchDir());
        return true;
    }();
    (void)once;
    const std::string_view bytes = fuzzing::asText(data, size);
    checkDecoder(bytes);
    {
        // The inner scope closes the stream so the bytes are on disk before SetADOConString reads
        // them. Truncation keeps a shorter input from leaving bytes of the previous one behind.
        std::ofstream out(fuzzing::scratchDir() + "ServerCfg.ini",
                          std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    data::Connection connection{data::factory::defaultEngineFactory()};
    std::string composed;
    settings::SetADOConString(connection, "ServerCfg.ini", composed);
    // Whatever the file holds, the string must begin with one of these two provider prefixes.
    fuzzing::require(composed.rfind("Provider=SQLOLEDB.1;Password=", 0) == 0 ||
                         composed.rfind("NetWork Library=dbmssocn;Provider=SQLOLEDB.1;", 0) == 0,
                     "the composed string starts with its provider");
    fuzzing::require(connection.connectionString() == composed, "the connection takes the string");
    std::string again;
    // Composing a second time from the same file on the same connection must give an identical
    // string.
    settings::SetADOConString(connection, "ServerCfg.ini", again);
    fuzzing::require(again == composed, "the same file composes the same string");

    // Only DbError is caught here, so any other exception thrown while parsing the string or
    // choosing an engine escapes and is reported by the fuzzer.
    try {
        (void)data::factory::defaultEngineFactory()(data::ConnectionString::parse(composed));
    } catch (const data::DbError&) {
    }
    return 0;
}
