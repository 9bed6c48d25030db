-- The parts database on PostgreSQL (15 or later). The database's owner (or
-- another role that may create objects in it, never the program's login)
-- runs it, naming the program's login:
--   psql -h HOST -U OWNER -d parts -v login=USER -f postgresql.sql
-- Running it again keeps the tables and their rows, brings the view, the
-- procedures and an older number table up to date, and grants the login again
-- exactly what it needs. It runs as one transaction: it does all or nothing.
-- The objects go into the owner's current schema (normally public), where the
-- login's default search path finds them.
--
-- The program's login gets only: SELECT, INSERT and DELETE on TbPartPdfs,
-- SELECT on vwPartPdfs, EXECUTE on GetTiMaxNo and SP_DelPdfFiles. It owns
-- nothing, so it can neither drop nor alter anything here. The number table
-- TbTiMaxNo is not granted at all: GetTiMaxNo reaches it with its owner's
-- rights (SECURITY DEFINER, with a fixed search path), so the counter only
-- ever goes up, one by one, and an import number is never handed out twice.
--
-- The program talks to the server in GBK (code page 936). Column sizes count
-- code page 936 bytes, as the varchar columns of SQL Server do, so that every
-- engine accepts and refuses the same values: a longer value is refused with
-- SQLSTATE 22001 and nothing is cut. File paths are compared without regard
-- to ASCII case, as under SQL Server's usual collation.
\set ON_ERROR_STOP on
SET client_encoding = 'UTF8';
-- A second run skips what exists without a notice for each.
SET client_min_messages = warning;

\if :{?login}
\else
DO $$ BEGIN
    RAISE EXCEPTION 'name the program''s login: psql -v login=USER -f postgresql.sql';
END $$;
\endif

BEGIN;

-- The schema the objects go into, pinned with pg_temp last: the procedures
-- keep this search path, whoever calls them.
SELECT set_config('search_path', format('%I, pg_temp', current_schema()), true) AS pinned \gset

-- The login would own what it makes, and could drop it.
SELECT current_user = :'login' AS run_by_login \gset
\if :run_by_login
DO $$ BEGIN
    RAISE EXCEPTION 'run this as the database''s owner, not as the program''s login';
END $$;
\endif

CREATE TABLE IF NOT EXISTS TbPartPdfs (
    Id           integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    ImportNo     varchar(30),
    ComponentNo  varchar(100),
    ComponentVer varchar(50),
    Station      varchar(50),
    FilePath     varchar(400),
    Success      varchar(10),
    Type         varchar(10)
);

CREATE INDEX IF NOT EXISTS IX_TbPartPdfs_ImportNo ON TbPartPdfs (ImportNo, Id);
CREATE INDEX IF NOT EXISTS IX_TbPartPdfs_FilePath ON TbPartPdfs (lower(FilePath));

-- Refuses a value longer than its column in code page 936 bytes.
CREATE OR REPLACE FUNCTION TbPartPdfs_CheckSizes() RETURNS trigger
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

CREATE OR REPLACE TRIGGER TbPartPdfs_Sizes BEFORE INSERT OR UPDATE ON TbPartPdfs
    FOR EACH ROW EXECUTE FUNCTION TbPartPdfs_CheckSizes();

-- One row per registered file; RowNum counts 1, 2, 3 ... within an import in
-- the order of registration.
CREATE OR REPLACE VIEW vwPartPdfs AS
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

-- The last number handed out by GetTiMaxNo, per name. It never starts again:
-- an import number is "DN", the station's date and this number, and the
-- server's date need not be the station's, so a count per server date could
-- hand a station the same number twice on its own date.
CREATE TABLE IF NOT EXISTS TbTiMaxNo (
    TableName varchar(30) NOT NULL PRIMARY KEY,
    CurNum    integer     NOT NULL
);

-- A number table of the earlier layout, counted per name and server date,
-- becomes one row per name holding the highest number it handed out on any
-- date: every number handed out from now on is above all of them. Callers of
-- the earlier procedure wait on the table's lock and then fail, never
-- receiving a number twice.
DO $$
BEGIN
    IF EXISTS (SELECT FROM pg_catalog.pg_attribute
               WHERE attrelid = 'TbTiMaxNo'::regclass AND attname = 'nodate'
                     AND NOT attisdropped) THEN
        LOCK TABLE TbTiMaxNo IN ACCESS EXCLUSIVE MODE;
        DELETE FROM TbTiMaxNo t USING TbTiMaxNo u
        WHERE u.TableName = t.TableName
              AND (u.CurNum, u.NoDate) > (t.CurNum, t.NoDate);
        -- Its primary key goes with the column.
        ALTER TABLE TbTiMaxNo DROP COLUMN NoDate;
        ALTER TABLE TbTiMaxNo ADD PRIMARY KEY (TableName);
    END IF;
END $$;

-- GetTiMaxNo(TableName in, curNum out): the next number for the name, 1 for
-- a name never seen. One statement, so two callers at the same moment never
-- get the same number. Runs with its owner's rights: the caller needs none
-- on TbTiMaxNo.
CREATE OR REPLACE PROCEDURE GetTiMaxNo(p_TableName varchar, INOUT p_curNum varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    INSERT INTO TbTiMaxNo AS t (TableName, CurNum)
    VALUES (p_TableName, 1)
    ON CONFLICT (TableName) DO UPDATE SET CurNum = t.CurNum + 1
    RETURNING CAST(t.CurNum AS varchar) INTO p_curNum;
END $$;

-- SP_DelPdfFiles(No, Ver, File in; OutFlag, OutMsg out): removes the earlier
-- registrations of the file, so that it is registered once. Both outputs are
-- always set. It first takes a lock on the file's lower-cased path, held to
-- the end of the caller's transaction: the program purges and inserts a file
-- in one transaction, so a second station registering the same file at the
-- same moment waits here until the first has committed its row, and then
-- removes that row instead of missing it. Runs with the caller's rights.
CREATE OR REPLACE PROCEDURE SP_DelPdfFiles(p_No varchar, p_Ver varchar, p_File varchar,
                                           INOUT p_OutFlag integer, INOUT p_OutMsg varchar)
LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    removed integer;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('TbPartPdfs.FilePath'), hashtext(lower(p_File)));
    DELETE FROM TbPartPdfs WHERE lower(FilePath) = lower(p_File);
    GET DIAGNOSTICS removed = ROW_COUNT;
    p_OutFlag := 1;
    p_OutMsg := '已删除该文件的' || removed || '条原有记录';
END $$;

-- The program's login: what it needs and nothing more, also after earlier
-- grants (or a run of this script that named the login before).
REVOKE ALL ON TbPartPdfs, vwPartPdfs, TbTiMaxNo FROM :"login";
REVOKE ALL ON PROCEDURE GetTiMaxNo(varchar, varchar),
    SP_DelPdfFiles(varchar, varchar, varchar, integer, varchar) FROM PUBLIC, :"login";
GRANT SELECT, INSERT, DELETE ON TbPartPdfs TO :"login";
GRANT SELECT ON vwPartPdfs TO :"login";
GRANT EXECUTE ON PROCEDURE GetTiMaxNo(varchar, varchar),
    SP_DelPdfFiles(varchar, varchar, varchar, integer, varchar) TO :"login";
SELECT format('GRANT USAGE ON SCHEMA %I TO %I', current_schema(), :'login') \gexec

COMMIT;
