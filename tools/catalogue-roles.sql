-- Rights on a VelmarIdent catalogue kept on a PostgreSQL server.
--
-- Three roles, none of which logs in itself:
--   velmar_owner   owns the catalogue's schema, tables, view and functions;
--                  the triggers that keep the revision run with its rights;
--   velmar_editor  the group of the people who edit the catalogue: each logs
--                  in by name as a member (CREATE ROLE alice LOGIN IN ROLE
--                  velmar_editor) and may read, add, change and delete types,
--                  grades, components and ratios;
--   velmar_reader  the group of the people who only identify, print and
--                  export: reading only.
--
-- Run it as a superuser in the database the catalogue was made in (with
-- `velmarident init-db`), once after init-db and again after an upgrade of the
-- program; running it again changes nothing that is already so:
--   psql -v ON_ERROR_STOP=1 -d velmar -f catalogue-roles.sql
-- It works on the schema the connection uses (normally public). Everything
-- happens in one transaction: all of it, or nothing on an error.
--
-- An editor whose program froze, or whose network went, in the middle of a
-- change keeps its locks, and every other writer waits on them. The server
-- ends such a session once it has been idle in its transaction for
-- idle_timeout (60s unless given: psql -v idle_timeout=2min ...), which frees
-- them; the change is rolled back. A role's settings do not pass to its
-- members, so every login in velmar_editor gets it in this database: run the
-- script again after adding an editor.

\if :{?idle_timeout}
\else
\set idle_timeout 60s
\endif

BEGIN;

SELECT set_config('velmar.idle_timeout', :'idle_timeout', true) \gset velmar_

DO $roles$
DECLARE
    role_name text;
BEGIN
    FOREACH role_name IN ARRAY ARRAY['velmar_owner', 'velmar_editor', 'velmar_reader'] LOOP
        IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = role_name) THEN
            EXECUTE format('CREATE ROLE %I NOLOGIN', role_name);
        END IF;
    END LOOP;
END
$roles$;

DO $rights$
DECLARE
    catalogue_schema text := current_schema();
    relation record;
    routine record;
BEGIN
    IF NOT EXISTS (SELECT FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                   WHERE n.nspname = catalogue_schema AND c.relname = 'themes') THEN
        RAISE EXCEPTION 'no catalogue in schema % of database % (make it with velmarident init-db)',
            catalogue_schema, current_database();
    END IF;

    -- The owner: the schema and every table (with its key sequence), view and
    -- function in it.
    EXECUTE format('ALTER SCHEMA %I OWNER TO velmar_owner', catalogue_schema);
    FOR relation IN
        SELECT c.relname, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
        WHERE n.nspname = catalogue_schema AND c.relkind IN ('r', 'p', 'v')
    LOOP
        EXECUTE format('ALTER %s %I.%I OWNER TO velmar_owner',
                       CASE relation.relkind WHEN 'v' THEN 'VIEW' ELSE 'TABLE' END,
                       catalogue_schema, relation.relname);
    END LOOP;
    FOR routine IN
        SELECT p.oid::regprocedure AS signature, p.proname FROM pg_proc p
        JOIN pg_namespace n ON n.oid = p.pronamespace
        WHERE n.nspname = catalogue_schema
    LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO velmar_owner', routine.signature);
    END LOOP;
    -- The revision is raised by a trigger with the owner's rights, so an
    -- editor needs no right on the revision table (and cannot set it).
    IF EXISTS (SELECT FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
               WHERE n.nspname = catalogue_schema AND p.proname = 'raiserevision') THEN
        EXECUTE format('ALTER FUNCTION %I.raiserevision() SECURITY DEFINER SET search_path = %I, '
                       'pg_temp', catalogue_schema, catalogue_schema);
    END IF;

    -- Nobody else creates objects in the schema or reaches the tables; only
    -- the two groups and the owner's members (IT, for velmarident
    -- upgrade-catalogue) connect to the database.
    EXECUTE format('REVOKE ALL ON SCHEMA %I FROM PUBLIC', catalogue_schema);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC', catalogue_schema);
    EXECUTE format('REVOKE ALL ON ALL FUNCTIONS IN SCHEMA %I FROM PUBLIC', catalogue_schema);
    EXECUTE format('REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO velmar_owner, velmar_editor, velmar_reader',
                   current_database());
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO velmar_editor, velmar_reader', catalogue_schema);

    -- Both groups read everything: the catalogue, its version and revision,
    -- and the record of changes where the catalogue keeps one.
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO velmar_editor, velmar_reader',
                   catalogue_schema);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO velmar_editor',
                   catalogue_schema);
    -- Editors change the four tables of the catalogue and nothing else.
    EXECUTE format('GRANT INSERT, UPDATE, DELETE ON %1$I.themes, %1$I.mixs, %1$I.components, '
                   '%1$I.divides TO velmar_editor', catalogue_schema);
    EXECUTE format('GRANT USAGE ON ALL SEQUENCES IN SCHEMA %I TO velmar_editor',
                   catalogue_schema);
    -- Tables a later version of the program adds are readable by both groups.
    EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE velmar_owner IN SCHEMA %I '
                   'GRANT SELECT ON TABLES TO velmar_editor, velmar_reader', catalogue_schema);
END
$rights$;

DO $idle$
DECLARE
    editor record;
BEGIN
    FOR editor IN
        SELECT r.rolname FROM pg_roles r
        WHERE r.rolname = 'velmar_editor'
           OR (r.rolcanlogin AND NOT r.rolsuper AND pg_has_role(r.oid, 'velmar_editor', 'MEMBER'))
    LOOP
        EXECUTE format('ALTER ROLE %I IN DATABASE %I SET idle_in_transaction_session_timeout = %L',
                       editor.rolname, current_database(),
                       current_setting('velmar.idle_timeout'));
    END LOOP;
END
$idle$;

COMMIT;
