-- The parts database of the embedded engine, applied once to a new, empty
-- database file. Texts are stored as UTF-8; a value whose bytes are not valid
-- code page 936 is stored as a BLOB of its bytes. Column sizes count code
-- page 936 bytes, as SQL Server's varchar does (cp936_length(), a function
-- the program registers), so that every engine refuses the same values; a
-- longer value is refused instead of being cut. File paths are compared
-- without regard to ASCII case, as under SQL Server's usual collation.

CREATE TABLE TbPartPdfs (
    Id           INTEGER PRIMARY KEY AUTOINCREMENT,
    ImportNo     VARCHAR(30)  CHECK (cp936_length(ImportNo) <= 30),
    ComponentNo  VARCHAR(100) CHECK (cp936_length(ComponentNo) <= 100),
    ComponentVer VARCHAR(50)  CHECK (cp936_length(ComponentVer) <= 50),
    Station      VARCHAR(50)  CHECK (cp936_length(Station) <= 50),
    FilePath     VARCHAR(400) CHECK (cp936_length(FilePath) <= 400),
    Success      VARCHAR(10)  CHECK (cp936_length(Success) <= 10),
    Type         VARCHAR(10)  CHECK (cp936_length(Type) <= 10)
);

CREATE INDEX IX_TbPartPdfs_ImportNo ON TbPartPdfs (ImportNo);
CREATE INDEX IX_TbPartPdfs_FilePath_NoCase ON TbPartPdfs (FilePath COLLATE NOCASE);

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

-- The last number handed out by GetTiMaxNo, per name. It never starts again:
-- an import number is "DN", the station's date and this number, and stations
-- sharing the file need not share a date, so a count per date could hand a
-- station the same number twice on its own date. (A file of the earlier
-- layout, counted per name and date, is brought to this one when opened.)
CREATE TABLE TbTiMaxNo (
    TableName VARCHAR(30) NOT NULL PRIMARY KEY CHECK (cp936_length(TableName) <= 30),
    CurNum    INTEGER     NOT NULL
);
