#pragma once
// A fixture with a connection to a fresh embedded database in a folder of its
// own, removed afterwards, and the wait cursor and ShowErrMsg recorded.
#include <gtest/gtest.h>

#include "data/connection.h"
#include "data/factory/enginefactory.h"
#include "scriptedengine.h"
#include "shownmessages.h"
#include "support/temp_dir.h"

namespace testing_support {

class TempDatabase : public testing::Test {
  protected:
    void SetUp() override {
        // The port the settings append is ignored by the embedded engine.
        connection.setConnectionString(
            "Provider=SQLOLEDB.1;Data Source=sqlite:" + dir_.file("PartsDb.sqlite") + ",0");
    }
    void TearDown() override { connection.close(); }

  private:
    TempDir dir_;  // made first and removed last, after the connection

  protected:
    data::Connection connection{data::factory::defaultEngineFactory()};
    CountingCursor cursor;
    ShownMessages shown{cursor};
};

}  // namespace testing_support
