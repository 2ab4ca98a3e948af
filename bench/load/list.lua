-- wrk script: listing requests as the leaderboard sends them, over the first 100 pages;
-- counts non-2xx answers.
local threads = {}

function setup(thread) table.insert(threads, thread) end

function init(args)
   bad = 0
   page = 0
end

function request()
   page = (page + 1) % 100
   return wrk.format("GET", "/tamber2/display.php?&from=" .. page .. "&guid=load-reader")
end

function response(status, headers, body)
   if status < 200 or status > 299 then bad = bad + 1 end
end

function done(summary, latency, requests)
   local total = 0
   for _, t in ipairs(threads) do total = total + t:get("bad") end
   io.write(string.format("non-2xx answers: %d\n", total))
   io.write(string.format("latency p50 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms\n",
      latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency:percentile(99.9) / 1000,
      latency.max / 1000))
end
