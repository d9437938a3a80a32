CREATE TABLE CommonOption (
    Id serial PRIMARY KEY,
    Kefangdengji citext,
    Lvkejibie citext,
    Zhengjianmingcheng citext,
    Rujingdidian citext,
    Wenhuachengdu citext,
    jzDanWei citext,
    Qianzhengzhonglei citext,
    LvkeNotice citext,
    Nation citext,
    Occupation citext,
    ObjectStay citext
)
go
