/* Build-time tool: turns the schema SQL into the empty template database
 * that every new contact database is copied from. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>

/* Reads the whole file into a NUL-terminated buffer for sqlite3_exec. It returns NULL when the
   file cannot be opened, the buffer cannot be allocated or fewer bytes than the size are read. */
static char *readAll(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    char *buf = malloc((size_t)n + 1);
    if (buf && fread(buf, 1, (size_t)n, f) != (size_t)n) {
        free(buf);
        buf = NULL;
    }
    if (buf)
        buf[n] = 0;
    fclose(f);
    return buf;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s SCHEMA.sql OUT.db\n", argv[0]);
        return 2;
    }
    char *sql = readAll(argv[1]);
    if (!sql) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    /* Any old output is removed first so the schema runs on an empty database. */
    remove(argv[2]);
    sqlite3 *db = NULL;
    char *err = NULL;
    int rc = sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, NULL);
    /* Page size and encoding only take effect before the first table exists, so they are set
       before the schema runs. */
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA page_size=1024; PRAGMA encoding='UTF-8';", NULL, NULL, &err);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql, NULL, NULL, &err);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "VACUUM;", NULL, NULL, &err);
    if (rc != SQLITE_OK)
        fprintf(stderr, "%s: %s\n", argv[2], err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    sqlite3_close(db);
    free(sql);
    /* A failed build leaves no half-made database behind. */
    if (rc != SQLITE_OK)
        remove(argv[2]);
    return rc == SQLITE_OK ? 0 : 1;
}
