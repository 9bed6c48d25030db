-- The parts database on SQL Server (2008 or later). A site's administrator
-- runs it in the parts database; running it again keeps the table and its
-- rows and brings the view, the procedures and an earlier number table up
-- to date.
--
-- The file is UTF-8, and its Chinese texts are written N'...', so they reach
-- the server as Unicode whatever the client's code page, provided the client
-- reads the file as UTF-8:
--   sqlcmd -S HOST -U USER -d PartsDb -f 65001 -b -i sqlserver.sql
-- (-b: stop at the first error, instead of going on with the next batch).
-- The database is meant to have a Chinese collation, as made by
--   CREATE DATABASE PartsDb COLLATE Chinese_PRC_CI_AS;
-- Its varchar columns then hold code page 936 text, the program's own, their
-- sizes count bytes of it as the program's other engines do (a longer value is
-- refused, not cut), and file paths compare without regard to letter case.
--
-- The program's login needs (as a database user, not the owner, and no
-- member of db_owner or db_ddladmin, so that it cannot drop or alter them):
--   GRANT SELECT, INSERT ON dbo.TbPartPdfs TO [login];
--   GRANT SELECT ON dbo.vwPartPdfs TO [login];
--   GRANT EXECUTE ON dbo.GetTiMaxNo TO [login];
--   GRANT EXECUTE ON dbo.SP_DelPdfFiles TO [login];
-- The procedures reach the tables with their owner's rights (ownership
-- chaining, all being dbo's): the login needs no DELETE, and no right at all
-- on TbTiMaxNo, so only GetTiMaxNo moves its counter, always up.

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

-- The last number handed out by GetTiMaxNo, per name. It never starts again:
-- an import number is "DN", the station's date and this number, and the
-- server's date need not be the station's, so a count per server date could
-- hand a station the same number twice on its own date.
IF OBJECT_ID(N'dbo.TbTiMaxNo', N'U') IS NULL
    CREATE TABLE dbo.TbTiMaxNo (
        TableName varchar(30) NOT NULL CONSTRAINT PK_TbTiMaxNo PRIMARY KEY,
        CurNum    int         NOT NULL
    );
GO

-- A number table of the earlier layout, counted per name and server date,
-- becomes one row per name holding the highest number it handed out on any
-- date: every number handed out from now on is above all of them. Callers of
-- the earlier procedure wait on the table's lock and then fail, never
-- receiving a number twice; run the script while no station is registering.
-- The statements that name NoDate are compiled only when it exists.
IF COL_LENGTH(N'dbo.TbTiMaxNo', N'NoDate') IS NOT NULL
BEGIN
    SET XACT_ABORT ON;
    BEGIN TRANSACTION;
    EXEC (N'DELETE t FROM dbo.TbTiMaxNo AS t WITH (TABLOCKX, HOLDLOCK)
            WHERE EXISTS (SELECT * FROM dbo.TbTiMaxNo AS u
                          WHERE u.TableName = t.TableName
                                AND (u.CurNum > t.CurNum
                                     OR (u.CurNum = t.CurNum AND u.NoDate > t.NoDate)));');
    DECLARE @key sysname =
        (SELECT name FROM sys.key_constraints
         WHERE parent_object_id = OBJECT_ID(N'dbo.TbTiMaxNo') AND type = 'PK');
    IF @key IS NOT NULL
        EXEC (N'ALTER TABLE dbo.TbTiMaxNo DROP CONSTRAINT ' + QUOTENAME(@key) + N';');
    EXEC (N'ALTER TABLE dbo.TbTiMaxNo DROP COLUMN NoDate;');
    EXEC (N'ALTER TABLE dbo.TbTiMaxNo ADD CONSTRAINT PK_TbTiMaxNo PRIMARY KEY (TableName);');
    COMMIT TRANSACTION;
    SET XACT_ABORT OFF;
END;
GO

-- GetTiMaxNo(TableName in, curNum out): the next number for the name, 1 for
-- a name never seen. One statement under a key lock held to its end
-- (HOLDLOCK): two callers at the same moment, even for a name that has no row
-- yet, never get the same number.
IF OBJECT_ID(N'dbo.GetTiMaxNo', N'P') IS NULL
    EXEC (N'CREATE PROCEDURE dbo.GetTiMaxNo AS RETURN 0');
GO
ALTER PROCEDURE dbo.GetTiMaxNo
    @TableName varchar(30),
    @curNum    varchar(10) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @allocated TABLE (CurNum int NOT NULL);

    MERGE dbo.TbTiMaxNo WITH (HOLDLOCK) AS t
    USING (SELECT @TableName AS TableName) AS s
        ON t.TableName = s.TableName
    WHEN MATCHED THEN
        UPDATE SET CurNum = t.CurNum + 1
    WHEN NOT MATCHED THEN
        INSERT (TableName, CurNum) VALUES (s.TableName, 1)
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

    -- A lock on the file's lower-cased path, held to the end of the caller's
    -- transaction: the program purges and inserts a file in one transaction,
    -- so a second station registering the same file at the same moment waits
    -- here until the first has committed its row, and then removes that row
    -- instead of missing it. An application lock's name is at most 255
    -- characters: the path goes in as its SHA-1 (40 hexadecimal digits).
    -- LOWER folds case only: two paths that the collation holds equal for
    -- another reason (full- and half-width letters) get two locks.
    -- Outside a transaction the delete below stands alone, and there is
    -- nothing to hold a lock for.
    IF @@TRANCOUNT > 0
    BEGIN
        DECLARE @resource nvarchar(255) =
            N'TbPartPdfs.FilePath:'
            + CONVERT(nvarchar(40), HASHBYTES('SHA1', LOWER(ISNULL(@File, ''))), 2);
        DECLARE @granted int;
        EXEC @granted = sp_getapplock @Resource = @resource, @LockMode = 'Exclusive',
                                      @LockOwner = 'Transaction';
        IF @granted < 0
        BEGIN
            SET @OutFlag = 0;
            SET @OutMsg = 'sp_getapplock ' + CAST(@granted AS varchar(11));
            RAISERROR (N'SP_DelPdfFiles: the lock on the file was not granted (%d).', 16, 1,
                       @granted);
            RETURN;
        END;
    END;

    DELETE FROM dbo.TbPartPdfs WHERE FilePath = @File;
    SET @removed = @@ROWCOUNT;

    SET @OutFlag = 1;
    SET @OutMsg = CAST(N'已删除该文件的' + CAST(@removed AS nvarchar(10)) + N'条原有记录'
                       AS varchar(200));
END;
GO
