#pragma once
// A fixture with a connection to a fresh embedded database in a folder of its
// own, removed afterwards, and the wait cursor and ShowErrMsg recorded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data/connection.h"
#include "data/factory/enginefactory.h"
#include "fakeengine.h"
#include "shownmessages.h"

namespace dbtest {

class TempDatabase : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/exportdxf-db-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The port the settings append is ignored by the embedded engine.
        connection.setConnectionString("Provider=SQLOLEDB.1;Data Source=sqlite:" + dir_ +
                                       "/PartsDb.sqlite,0");
    }
    void TearDown() override {
        connection.close();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    data::Connection connection{data::factory::defaultEngineFactory()};
    CountingCursor cursor;
    ShownMessages shown{cursor};

  private:
    std::string dir_;
};

}  // namespace dbtest
