-- The parts database on SQL Server (2008 or later). A site's administrator
-- runs it in the parts database; running it again keeps the table and its
-- rows and brings the view and the procedures up to date.
--
-- The file is UTF-8, and its Chinese texts are written N'...', so they reach
-- the server as Unicode whatever the client's code page, provided the client
-- reads the file as UTF-8:
--   sqlcmd -S HOST -U USER -d PartsDb -f 65001 -i sqlserver.sql
-- The database is meant to have a Chinese collation, as made by
--   CREATE DATABASE PartsDb COLLATE Chinese_PRC_CI_AS;
-- Its varchar columns then hold code page 936 text, the program's own, their
-- sizes count bytes of it as the program's other engines do (a longer value is
-- refused, not cut), and file paths compare without regard to letter case.
--
-- The program's login needs:
--   GRANT SELECT, INSERT ON dbo.TbPartPdfs TO [login];
--   GRANT SELECT ON dbo.vwPartPdfs TO [login];
--   GRANT EXECUTE ON dbo.GetTiMaxNo TO [login];
--   GRANT EXECUTE ON dbo.SP_DelPdfFiles TO [login];

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
SET NOCOUNT ON;
GO

IF OBJECT_ID(N'dbo.TbPartPdfs', N'U') IS NULL
    CREATE TABLE dbo.TbPartPdfs (
        Id           int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_TbPartPdfs PRIMARY KEY,
        ImportNo     varchar(30)  NULL,
        ComponentNo  varchar(100) NULL,
        ComponentVer varchar(50)  NULL,
        Station      varchar(50)  NULL,
        FilePath     varchar(400) NULL,
        Success      varchar(10)  NULL,
        Type         varchar(10)  NULL
    );
GO

-- The rows of one import, in the order of registration.
IF NOT EXISTS (SELECT * FROM sys.indexes
               WHERE object_id = OBJECT_ID(N'dbo.TbPartPdfs') AND name = N'IX_TbPartPdfs_ImportNo')
    CREATE INDEX IX_TbPartPdfs_ImportNo ON dbo.TbPartPdfs (ImportNo, Id);
GO

-- The earlier registrations of a file, for SP_DelPdfFiles.
IF NOT EXISTS (SELECT * FROM sys.indexes
               WHERE object_id = OBJECT_ID(N'dbo.TbPartPdfs') AND name = N'IX_TbPartPdfs_FilePath')
    CREATE INDEX IX_TbPartPdfs_FilePath ON dbo.TbPartPdfs (FilePath);
GO

-- One row per registered file; RowNum counts 1, 2, 3 ... within an import in
-- the order of registration. A view has no order of its own here: the rows of
-- one import are read along IX_TbPartPdfs_ImportNo, which the numbering needs
-- anyway, and so come in that order.
IF OBJECT_ID(N'dbo.vwPartPdfs', N'V') IS NULL
    EXEC (N'CREATE VIEW dbo.vwPartPdfs AS SELECT 1 AS Id');
GO
ALTER VIEW dbo.vwPartPdfs AS
SELECT Id,
       ImportNo,
       row_number() OVER (PARTITION BY ImportNo ORDER BY Id) AS RowNum,
       ComponentNo,
       ComponentVer,
       Station,
       FilePath,
       Success,
       Type,
       CAST(CASE WHEN Success = '1' THEN N'成功' ELSE N'失败' END AS varchar(4)) AS SuccessName
FROM dbo.TbPartPdfs;
GO

-- The last number handed out by GetTiMaxNo, per name and date.
IF OBJECT_ID(N'dbo.TbTiMaxNo', N'U') IS NULL
    CREATE TABLE dbo.TbTiMaxNo (
        TableName varchar(30) NOT NULL,
        NoDate    char(8)     NOT NULL,
        CurNum    int         NOT NULL,
        CONSTRAINT PK_TbTiMaxNo PRIMARY KEY (TableName, NoDate)
    );
GO

-- GetTiMaxNo(TableName in, curNum out): the next number for the name on the
-- server's local date, starting at 1 each day. One statement under a key
-- lock held to its end (HOLDLOCK): two callers at the same moment, even for a
-- name and date that have no row yet, never get the same number.
IF OBJECT_ID(N'dbo.GetTiMaxNo', N'P') IS NULL
    EXEC (N'CREATE PROCEDURE dbo.GetTiMaxNo AS RETURN 0');
GO
ALTER PROCEDURE dbo.GetTiMaxNo
    @TableName varchar(30),
    @curNum    varchar(10) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @today char(8) = CONVERT(char(8), GETDATE(), 112);  -- yyyymmdd
    DECLARE @allocated TABLE (CurNum int NOT NULL);

    MERGE dbo.TbTiMaxNo WITH (HOLDLOCK) AS t
    USING (SELECT @TableName AS TableName, @today AS NoDate) AS s
        ON t.TableName = s.TableName AND t.NoDate = s.NoDate
    WHEN MATCHED THEN
        UPDATE SET CurNum = t.CurNum + 1
    WHEN NOT MATCHED THEN
        INSERT (TableName, NoDate, CurNum) VALUES (s.TableName, s.NoDate, 1)
    OUTPUT inserted.CurNum INTO @allocated;

    SELECT @curNum = CAST(CurNum AS varchar(10)) FROM @allocated;
END;
GO

-- SP_DelPdfFiles(No, Ver, File in; OutFlag, OutMsg out): removes the earlier
-- registrations of the file, so that it is registered once; both outputs are
-- always set. The program declares No, Ver and File 50 long but sends the
-- whole file path, and SQL Server would silently cut a value to the size
-- declared here: they are declared wider than any file path, so that a long
-- path never matches the rows of another file that begins like it.
IF OBJECT_ID(N'dbo.SP_DelPdfFiles', N'P') IS NULL
    EXEC (N'CREATE PROCEDURE dbo.SP_DelPdfFiles AS RETURN 0');
GO
ALTER PROCEDURE dbo.SP_DelPdfFiles
    @No      varchar(8000),
    @Ver     varchar(8000),
    @File    varchar(8000),
    @OutFlag int OUTPUT,
    @OutMsg  varchar(200) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @removed int;

    DELETE FROM dbo.TbPartPdfs WHERE FilePath = @File;
    SET @removed = @@ROWCOUNT;

    SET @OutFlag = 1;
    SET @OutMsg = CAST(N'已删除该文件的' + CAST(@removed AS nvarchar(10)) + N'条原有记录'
                       AS varchar(200));
END;
GO
