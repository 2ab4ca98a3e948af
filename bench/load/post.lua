-- wrk script: cycles through pre-signed posts (POSTS_FILE, one request path a line), each
-- thread through its own slice so no post repeats while the list lasts; counts non-2xx answers.
-- Each thread keeps only its slice: a whole copy per thread made wrk itself the largest process
-- on the machine.
local paths = {}
local threads = {}
local counter = 0

function setup(thread)
   thread:set("id", counter)
   counter = counter + 1
   table.insert(threads, thread)
end

function init(args)
   local nthreads = tonumber(os.getenv("WRK_THREADS") or "1")
   local file = assert(io.open(os.getenv("POSTS_FILE") or "posts.txt"))
   local n = 0
   for line in file:lines() do
      if n % nthreads == id then paths[#paths + 1] = line end
      n = n + 1
   end
   file:close()
   index = 1
   bad = 0
end

function request()
   local path = paths[index]
   index = index + 1
   if index > #paths then index = 1 end
   return wrk.format("GET", path)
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
