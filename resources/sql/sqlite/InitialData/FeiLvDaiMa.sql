insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, qtFJ)
select 'zhtm', 0, 60, 0, 60, 0, 0, 0, 0
where not exists (select 1 from FeiLvDaiMa where strDaiMa = 'zhtm')
go
