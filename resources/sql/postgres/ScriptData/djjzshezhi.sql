CREATE TABLE djjzshezhi (
    Id serial PRIMARY KEY,
    Morning_reg_time timestamp(0),
    Morning_day double precision DEFAULT 1,
    Jiesuan_time1 timestamp(0),
    Add_day1 double precision DEFAULT 0.5,
    Jiesuan_time2 timestamp(0),
    Add_day2 double precision DEFAULT 1,
    BDanRiJieZhangAdd boolean DEFAULT true,
    FangTaiAfterJieZhang int DEFAULT 0,
    BLockPhoneAfterLeave boolean DEFAULT true,
    MoneyAccuracyType int DEFAULT 0,
    BGuoLvJuXiang boolean DEFAULT false
)
go
