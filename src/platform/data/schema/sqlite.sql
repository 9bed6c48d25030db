-- The parts database of the embedded engine, applied once to a new, empty
-- database file. Texts are stored as UTF-8; a value whose bytes are not valid
-- code page 936 is stored as a BLOB of its bytes. Column sizes are enforced
-- (length() counts characters of a text and bytes of a BLOB), so a longer
-- value is refused instead of being cut.

CREATE TABLE TbPartPdfs (
    Id           INTEGER PRIMARY KEY AUTOINCREMENT,
    ImportNo     VARCHAR(30)  CHECK (length(ImportNo) <= 30),
    ComponentNo  VARCHAR(100) CHECK (length(ComponentNo) <= 100),
    ComponentVer VARCHAR(50)  CHECK (length(ComponentVer) <= 50),
    Station      VARCHAR(50)  CHECK (length(Station) <= 50),
    FilePath     VARCHAR(400) CHECK (length(FilePath) <= 400),
    Success      VARCHAR(10)  CHECK (length(Success) <= 10),
    Type         VARCHAR(10)  CHECK (length(Type) <= 10)
);

CREATE INDEX IX_TbPartPdfs_ImportNo ON TbPartPdfs (ImportNo);
CREATE INDEX IX_TbPartPdfs_FilePath ON TbPartPdfs (FilePath);

-- One row per registered file; RowNum counts 1, 2, 3 ... within an import in
-- the order of registration.
CREATE VIEW vwPartPdfs AS
SELECT Id,
       ImportNo,
       row_number() OVER (PARTITION BY ImportNo ORDER BY Id) AS RowNum,
       ComponentNo,
       ComponentVer,
       Station,
       FilePath,
       Success,
       Type,
       CASE WHEN Success = '1' THEN '成功' ELSE '失败' END AS SuccessName
FROM TbPartPdfs
-- Ordered so that one import is read straight along the ImportNo index
-- (its entries run in Id order), without a sort.
ORDER BY ImportNo, Id;

-- The last number handed out by GetTiMaxNo, per name and local date.
CREATE TABLE TbTiMaxNo (
    TableName VARCHAR(30) NOT NULL CHECK (length(TableName) <= 30),
    NoDate    CHAR(8)     NOT NULL,
    CurNum    INTEGER     NOT NULL,
    PRIMARY KEY (TableName, NoDate)
);
