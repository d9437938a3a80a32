CREATE TABLE djjzshezhi (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    Morning_reg_time datetime,
    Morning_day float DEFAULT 1,
    Jiesuan_time1 datetime,
    Add_day1 float DEFAULT 0.5,
    Jiesuan_time2 datetime,
    Add_day2 float DEFAULT 1,
    BDanRiJieZhangAdd bit DEFAULT 1,
    FangTaiAfterJieZhang int DEFAULT 0,
    BLockPhoneAfterLeave bit DEFAULT 1,
    MoneyAccuracyType int DEFAULT 0,
    BGuoLvJuXiang bit DEFAULT 0
)
go
