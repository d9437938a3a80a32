/* The plain writer of bench_rating: the rated rows of a file inserted into a copy of the same database with
 * nothing but SQLite's own interface — one prepared INSERT per call table, positional values, one
 * transaction per batch, the same pragmas as the program's connection in bulk work.
 *
 *     bench_rating_plain <database> <rows file> <batch> <cache_size> <mmap_size>
 *
 * The rows file holds one row per line, fields separated by tabs: the table, then PhoneNum, Account,
 * AccountUser, BAccount, UserName, Dept, AgreeNum, Trk, callNum, callPlace, startDateTime, Duration,
 * coefficient, callMoney. Reading the file is not timed; the output is "rows=<n> seconds=<s>". */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define FIELDS 15

struct row {
    char *f[FIELDS];
};

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        exit(1);
    }
}

static const char *tables[] = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd", "nxhd", "Cominghd", "Wakehd"};

int main(int argc, char **argv)
{
    if (argc < 6) {
        fprintf(stderr, "usage: %s database rows batch cache_size mmap_size\n", argv[0]);
        return 2;
    }
    const long batch = atol(argv[3]);
    FILE *in = fopen(argv[2], "rb");
    if (!in) {
        perror(argv[2]);
        return 1;
    }
    size_t cap = 1 << 20, n = 0;
    struct row *rows = malloc(cap * sizeof *rows);
    char *line = NULL;
    size_t lineCap = 0;
    ssize_t len;
    while ((len = getline(&line, &lineCap, in)) > 0) {
        if (line[len - 1] == '\n')
            line[--len] = 0;
        if (n == cap)
            rows = realloc(rows, (cap *= 2) * sizeof *rows);
        char *copy = strdup(line);
        for (int i = 0; i < FIELDS; ++i) {
            rows[n].f[i] = copy;
            char *tab = strchr(copy, '\t');
            if (tab) {
                *tab = 0;
                copy = tab + 1;
            } else {
                copy += strlen(copy);
            }
        }
        ++n;
    }
    fclose(in);

    sqlite3 *db = NULL;
    check(sqlite3_open(argv[1], &db), db, "open");
    char sql[512];
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", NULL, NULL, NULL), db, "journal_mode");
    check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", NULL, NULL, NULL), db, "synchronous");
    check(sqlite3_exec(db, "PRAGMA foreign_keys=ON", NULL, NULL, NULL), db, "foreign_keys");
    snprintf(sql, sizeof sql, "PRAGMA cache_size=%s", argv[4]);
    check(sqlite3_exec(db, sql, NULL, NULL, NULL), db, "cache_size");
    snprintf(sql, sizeof sql, "PRAGMA mmap_size=%s", argv[5]);
    check(sqlite3_exec(db, sql, NULL, NULL, NULL), db, "mmap_size");
    sqlite3_stmt *st[8];
    for (int t = 0; t < 8; ++t) {
        snprintf(sql, sizeof sql,
                 "insert into %s (PhoneNum,Account,AccountUser,BAccount,UserName,Dept,AgreeNum,Trk,callNum,callPlace,"
                 "startDateTime,Duration,coefficient,callMoney) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 tables[t]);
        check(sqlite3_prepare_v2(db, sql, -1, &st[t], NULL), db, "prepare");
    }

    const double start = now();
    for (size_t i = 0; i < n; ++i) {
        if (i % (size_t)batch == 0)
            check(sqlite3_exec(db, "BEGIN", NULL, NULL, NULL), db, "begin");
        const struct row *r = &rows[i];
        int t = 4;
        for (int k = 0; k < 8; ++k)
            if (strcmp(r->f[0], tables[k]) == 0)
                t = k;
        sqlite3_stmt *s = st[t];
        for (int c = 1; c < FIELDS; ++c) {
            if (c == 4)
                sqlite3_bind_int64(s, c, atoll(r->f[c]));
            else if (c == 14)
                sqlite3_bind_double(s, c, strtod(r->f[c], NULL));
            else
                sqlite3_bind_text(s, c, r->f[c], -1, SQLITE_STATIC);
        }
        check(sqlite3_step(s), db, "insert");
        sqlite3_reset(s);
        if ((i + 1) % (size_t)batch == 0 || i + 1 == n)
            check(sqlite3_exec(db, "COMMIT", NULL, NULL, NULL), db, "commit");
    }
    const double seconds = now() - start;
    for (int t = 0; t < 8; ++t)
        sqlite3_finalize(st[t]);
    sqlite3_close(db);
    printf("rows=%zu seconds=%.3f\n", n, seconds);
    return 0;
}
