-- The parts database on PostgreSQL (15 or later). Run it once with psql
-- on an empty database:  psql -d parts -f postgresql.sql
-- The program talks to the server in GBK (code page 936). Column sizes count
-- code page 936 bytes, as the varchar columns of SQL Server do, so that every
-- engine accepts and refuses the same values: a longer value is refused with
-- SQLSTATE 22001 and nothing is cut. File paths are compared without regard
-- to ASCII case, as under SQL Server's usual collation.
SET client_encoding = 'UTF8';

CREATE TABLE TbPartPdfs (
    Id           integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    ImportNo     varchar(30),
    ComponentNo  varchar(100),
    ComponentVer varchar(50),
    Station      varchar(50),
    FilePath     varchar(400),
    Success      varchar(10),
    Type         varchar(10)
);

CREATE INDEX IX_TbPartPdfs_ImportNo ON TbPartPdfs (ImportNo, Id);
CREATE INDEX IX_TbPartPdfs_FilePath ON TbPartPdfs (lower(FilePath));

-- Refuses a value longer than its column in code page 936 bytes.
CREATE FUNCTION TbPartPdfs_CheckSizes() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT * FROM (VALUES
            ('ImportNo', NEW.ImportNo, 30), ('ComponentNo', NEW.ComponentNo, 100),
            ('ComponentVer', NEW.ComponentVer, 50), ('Station', NEW.Station, 50),
            ('FilePath', NEW.FilePath, 400), ('Success', NEW.Success, 10),
            ('Type', NEW.Type, 10)) AS v(name, value, size)
    LOOP
        IF octet_length(convert_to(r.value, 'GBK')) > r.size THEN
            RAISE EXCEPTION 'value too long for column %: more than % bytes', r.name, r.size
                USING ERRCODE = 'string_data_right_truncation';
        END IF;
    END LOOP;
    RETURN NEW;
END $$;

CREATE TRIGGER TbPartPdfs_Sizes BEFORE INSERT OR UPDATE ON TbPartPdfs
    FOR EACH ROW EXECUTE FUNCTION TbPartPdfs_CheckSizes();

-- One row per registered file; RowNum counts 1, 2, 3 ... within an import in
-- the order of registration.
CREATE VIEW vwPartPdfs AS
SELECT Id,
       ImportNo,
       CAST(row_number() OVER (PARTITION BY ImportNo ORDER BY Id) AS integer) AS RowNum,
       ComponentNo,
       ComponentVer,
       Station,
       FilePath,
       Success,
       Type,
       CAST(CASE WHEN Success = '1' THEN '成功' ELSE '失败' END AS varchar(4)) AS SuccessName
FROM TbPartPdfs
ORDER BY ImportNo, Id;

-- The last number handed out by GetTiMaxNo, per name and local date.
CREATE TABLE TbTiMaxNo (
    TableName varchar(30) NOT NULL,
    NoDate    char(8)     NOT NULL,
    CurNum    integer     NOT NULL,
    PRIMARY KEY (TableName, NoDate)
);

-- GetTiMaxNo(TableName in, curNum out): the next number for the name on the
-- server's local date, starting at 1 each day. One statement, so two callers
-- at the same moment never get the same number.
CREATE PROCEDURE GetTiMaxNo(p_TableName varchar, INOUT p_curNum varchar)
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO TbTiMaxNo AS t (TableName, NoDate, CurNum)
    VALUES (p_TableName, to_char(localtimestamp, 'YYYYMMDD'), 1)
    ON CONFLICT (TableName, NoDate) DO UPDATE SET CurNum = t.CurNum + 1
    RETURNING CAST(t.CurNum AS varchar) INTO p_curNum;
END $$;

-- SP_DelPdfFiles(No, Ver, File in; OutFlag, OutMsg out): removes the earlier
-- registrations of the file, so that it is registered once. Both outputs are
-- always set.
CREATE PROCEDURE SP_DelPdfFiles(p_No varchar, p_Ver varchar, p_File varchar,
                                INOUT p_OutFlag integer, INOUT p_OutMsg varchar)
LANGUAGE plpgsql AS $$
DECLARE
    removed integer;
BEGIN
    DELETE FROM TbPartPdfs WHERE lower(FilePath) = lower(p_File);
    GET DIAGNOSTICS removed = ROW_COUNT;
    p_OutFlag := 1;
    p_OutMsg := '已删除该文件的' || removed || '条原有记录';
END $$;
